#include "scene/physics/PhysicsOde.h"

#include <ode/ode.h>

#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/frame/Proto.h"

static_assert(sizeof(dReal) == sizeof(double), "the physics layer is built against ODE's double precision");

namespace physics {
namespace {

int g_nStarts = 0;
CProto* g_pLog = nullptr;
// The innermost guard's jump target; null outside every guard.
std::jmp_buf* g_pGuard = nullptr;
// Set once a guarded call was left halfway: ODE's shared step state may then hold work it never
// finished, and closing ODE would report it fatally.
bool g_bLeftHalfway = false;

struct AsideSet {
    dWorldID world;
    dSpaceID space;
    dJointGroupID contactGroup;
    dJointGroupID jointGroup;
};
std::vector<AsideSet>* g_pAside = nullptr;

void WriteLine(LogLevel level, const char* text)
{
    if (g_pLog && g_pLog->IsOpen())
        NoltLog(g_pLog, level, "%s", text);
    else
        std::fprintf(stderr, "%s\n", text);
}

void Report(LogLevel level, const char* kind, int num, const char* msg, va_list ap)
{
    const std::string text = FormatString("ODE %s %d: ", kind, num) + FormatStringV(msg, ap);
    WriteLine(level, text.c_str());
}

// ODE ends the process when an error or debug handler returns, so inside a guard they jump out of the
// failed call. The guarded calls are plain ODE entry points whose frames hold nothing to unwind.
[[noreturn]] void Leave() { std::longjmp(*g_pGuard, 1); }

void OnError(int num, const char* msg, va_list ap)
{
    Report(LogLevel::kError, "error", num, msg, ap);
    if (g_pGuard)
        Leave();
    WriteLine(LogLevel::kError, "ODE error outside a guarded call: the process ends");
}

void OnDebug(int num, const char* msg, va_list ap)
{
    Report(LogLevel::kError, "internal error", num, msg, ap);
    if (g_pGuard)
        Leave();
    WriteLine(LogLevel::kError, "ODE internal error outside a guarded call: the process ends");
}

void OnMessage(int num, const char* msg, va_list ap) { Report(LogLevel::kError, "message", num, msg, ap); }

}  // namespace

bool OdeStart(CProto* log)
{
    if (log)
        g_pLog = log;
    if (g_nStarts == 0) {
        dSetErrorHandler(OnError);
        dSetDebugHandler(OnDebug);
        dSetMessageHandler(OnMessage);
        if (!dInitODE2(0)) {
            PhysicsLog(LogLevel::kError, "physics: ODE cannot start");
            return false;
        }
        if (!dCheckConfiguration("ODE_double_precision")) {
            PhysicsLog(LogLevel::kError, "physics: the ODE library is not the double-precision build (%s)",
                       dGetConfiguration());
            dCloseODE();
            return false;
        }
    }
    ++g_nStarts;
    return true;
}

void OdeStop(CProto* log)
{
    if (log && log == g_pLog)
        g_pLog = nullptr;
    if (g_nStarts == 0)
        return;
    if (--g_nStarts > 0)
        return;
    if (g_bLeftHalfway) {
        PhysicsLog(LogLevel::kError, "physics: ODE stays open after an abandoned call");
        g_bLeftHalfway = false;
        return;
    }
    dCloseODE();
}

void PhysicsLog(LogLevel level, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    const std::string text = FormatStringV(format, ap);
    va_end(ap);
    WriteLine(level, text.c_str());
}

void KeepAside(dWorldID world, dSpaceID space, dJointGroupID contactGroup, dJointGroupID jointGroup)
{
    if (!g_pAside)
        g_pAside = new std::vector<AsideSet>();
    g_pAside->push_back(AsideSet{world, space, contactGroup, jointGroup});
    PhysicsLog(LogLevel::kError, "physics: the broken simulation is set aside and a new one begins");
}

bool OdeGuarded(void (*fn)(void* data), void* data)
{
    std::jmp_buf here;
    std::jmp_buf* outer = g_pGuard;
    g_pGuard = &here;
    if (setjmp(here) != 0) {
        g_pGuard = outer;
        g_bLeftHalfway = true;
        PhysicsLog(LogLevel::kError, "physics: the ODE call was abandoned");
        return false;
    }
    fn(data);
    g_pGuard = outer;
    return true;
}

}  // namespace physics

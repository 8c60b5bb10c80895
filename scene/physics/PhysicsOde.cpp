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

void WriteLine(int level, const char* text)
{
    if (g_pLog && g_pLog->IsOpen())
        g_pLog->Log(level, "%s", text);
    else
        std::fprintf(stderr, "%s\n", text);
}

void Report(int level, const char* kind, int num, const char* msg, va_list ap)
{
    char text[512];
    const int head = std::snprintf(text, sizeof text, "ODE %s %d: ", kind, num);
    std::vsnprintf(text + head, sizeof text - static_cast<size_t>(head), msg, ap);
    WriteLine(level, text);
}

// ODE ends the process when an error or debug handler returns, so inside a guard they jump out of the
// failed call. The guarded calls are plain ODE entry points whose frames hold nothing to unwind.
[[noreturn]] void Leave() { std::longjmp(*g_pGuard, 1); }

void OnError(int num, const char* msg, va_list ap)
{
    Report(kLogError, "error", num, msg, ap);
    if (g_pGuard)
        Leave();
    WriteLine(kLogError, "ODE error outside a guarded call: the process ends");
}

void OnDebug(int num, const char* msg, va_list ap)
{
    Report(kLogError, "internal error", num, msg, ap);
    if (g_pGuard)
        Leave();
    WriteLine(kLogError, "ODE internal error outside a guarded call: the process ends");
}

void OnMessage(int num, const char* msg, va_list ap) { Report(kLogError, "message", num, msg, ap); }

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
            PhysicsLog(kLogError, "physics: ODE cannot start");
            return false;
        }
        if (!dCheckConfiguration("ODE_double_precision")) {
            PhysicsLog(kLogError, "physics: the ODE library is not the double-precision build (%s)",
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
        PhysicsLog(kLogError, "physics: ODE stays open after an abandoned call");
        g_bLeftHalfway = false;
        return;
    }
    dCloseODE();
}

void PhysicsLog(int level, const char* format, ...)
{
    char text[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    WriteLine(level, text);
}

void KeepAside(dWorldID world, dSpaceID space, dJointGroupID contactGroup, dJointGroupID jointGroup)
{
    if (!g_pAside)
        g_pAside = new std::vector<AsideSet>();
    g_pAside->push_back(AsideSet{world, space, contactGroup, jointGroup});
    PhysicsLog(kLogError, "physics: the broken simulation is set aside and a new one begins");
}

bool OdeGuarded(void (*fn)(void* data), void* data)
{
    std::jmp_buf here;
    std::jmp_buf* outer = g_pGuard;
    g_pGuard = &here;
    if (setjmp(here) != 0) {
        g_pGuard = outer;
        g_bLeftHalfway = true;
        PhysicsLog(kLogError, "physics: the ODE call was abandoned");
        return false;
    }
    fn(data);
    g_pGuard = outer;
    return true;
}

}  // namespace physics

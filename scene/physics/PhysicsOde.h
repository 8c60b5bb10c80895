// The physics layer's use of the ODE library as a whole: start and stop (reference counted, so every
// physics world may start and stop it), ODE's error, debug and message handlers written to the log,
// and the guard that turns a fatal ODE report into a failed call instead of an aborted process.
#pragma once

#include <ode/ode.h>

#include <cstdint>

class CProto;
enum class LogLevel : int;

namespace physics {

// dInitODE2 on the first start (false, with a log line, when ODE cannot start or is not the double
// precision build), the handlers installed; the log, when given, becomes the one ODE writes to.
bool OdeStart(CProto* log);
// The matching stop; dCloseODE with the last one. A log that goes away stops being written to.
void OdeStop(CProto* log);

// Writes a line to the physics log, or to stderr when there is none.
void PhysicsLog(LogLevel level, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Runs fn(data). ODE reports misuse and broken state through its error and debug handlers, which end the
// process when they return; inside the guard they leave fn instead, and the guard answers false after a
// log line. Guards nest; outside any guard a fatal report still ends the process after its log line.
bool OdeGuarded(void (*fn)(void* data), void* data);

// ODE objects that a guarded call left halfway may hold locks and unfinished work, and destroying them
// would report that fatally: they are kept aside, untouched, for the rest of the process.
void KeepAside(dWorldID world, dSpaceID space, dJointGroupID contactGroup, dJointGroupID jointGroup);

template <typename F>
bool OdeGuardedCall(F&& f)
{
    return OdeGuarded([](void* p) { (*static_cast<F*>(p))(); }, &f);
}

}  // namespace physics

// CQORLevel: steam through pipes and valves, power through cables and switches, light to its receivers.
#include "scene/level/Level.h"
#include "scene/level/rules/ElementKinds.h"

int32_t CQORLevel::CountSteamOutlets(MO*) { return 0; }
void CQORLevel::PropagateSteam(CTag*, CTag*) {}
void CQORLevel::PropagatePower(CTag*, CTag*) {}
void CQORLevel::SteamEngineLinkage(MO*) {}

namespace elementrules {

void LampPower(CQORLevel&, MO*) {}
void GravitySwitch(CQORLevel&, MO*) {}
void BoilerSteam(CQORLevel&, MO*) {}
void LightReceiver(CQORLevel&, MO*) {}
void Battery(CQORLevel&, MO*) {}
void PowerSwitchLever(CQORLevel&, MO*) {}
void ElectricMotor(CQORLevel&, MO*) {}
void ElectricBell(CQORLevel&, MO*) {}
void ElectricCharge(CQORLevel&, MO*) {}
void SparkGap(CQORLevel&, MO*) {}
void PowerMeter(CQORLevel&, MO*) {}
void BoilerCooling(CQORLevel&, MO*) {}
void SteamEngineFrame(CQORLevel&, MO*) {}

}  // namespace elementrules

// The platform tests' device fixture (hidden window, device, reference images), built into this suite.
#include "platform/d3d8/DeviceFixture.cpp"

// The platform tests' device fixture (reference images), built into this suite.
#include "platform/d3d8/DeviceFixture.cpp"

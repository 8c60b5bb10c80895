// The key of the script and lab tests; their files go to a scratch folder (test_files::TempDir).
#pragma once

#include "TestFiles.h"

// A key of the loader key's length, used by these tests only.
inline const char* TestKey() { return "tK3-tests-only-key20"; }

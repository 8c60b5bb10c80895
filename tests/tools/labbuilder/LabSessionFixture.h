// One headless game session in the game tree the build makes, shared by the tests of a suite.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "LabSession.h"
#include "NoltKeys.h"

namespace lab_fixture {

class LabSessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_pSession = new labkit::CLabSession();
        s_Error.clear();
        const std::string log = std::filesystem::absolute("lab_session.log").string();
        if (!s_pSession->Open(NOLT_GAME_TREE, log, NOLT_LOADER_KEY, s_Error)) {
            delete s_pSession;
            s_pSession = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete s_pSession;
        s_pSession = nullptr;
    }
    void SetUp() override { ASSERT_NE(s_pSession, nullptr) << s_Error; }

    static inline labkit::CLabSession* s_pSession = nullptr;
    static inline std::string s_Error;
};

}  // namespace lab_fixture

// The professor of the built game tree: every event folder holds clips numbered from 00 without gaps, each
// decodes back, is as long as a spoken line, and is heard (peak and loudness measured on the decoded
// samples); the music themes decode to loops of several seconds; and his scene object has the parts his
// animation moves.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "GameTree.h"
#include "engine/render/Model.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"

namespace {

const std::filesystem::path kTree = NOLT_GAME_TREE;

struct Measured {
    double seconds = 0;
    double peak = 0;
    double rms = 0;
    int channels = 0;
};

// The decoded samples of an Ogg file, measured; false when it does not decode.
bool Measure(const std::filesystem::path& path, Measured* out)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    OggVorbis_File vf;
    if (!file || ov_open(file, &vf, nullptr, 0) < 0) {
        if (file)
            std::fclose(file);
        return false;
    }
    const vorbis_info* info = ov_info(&vf, -1);
    char block[4096];
    int bitstream = 0;
    long n;
    double sum = 0;
    size_t count = 0;
    while ((n = ov_read(&vf, block, sizeof block, 0, 2, 1, &bitstream)) > 0) {
        const auto* samples = reinterpret_cast<const int16_t*>(block);
        for (long i = 0; i < n / 2; ++i) {
            const double v = samples[i] / 32768.0;
            out->peak = std::max(out->peak, std::fabs(v));
            sum += v * v;
            ++count;
        }
    }
    out->channels = info ? info->channels : 0;
    out->seconds = info && info->channels > 0 ? static_cast<double>(count) / info->channels / info->rate : 0;
    out->rms = count ? std::sqrt(sum / static_cast<double>(count)) : 0;
    ov_clear(&vf);
    return n == 0 && count > 0;
}

TEST(VoiceContent, EveryEventFolderHoldsSpokenClipsThatAreHeard)
{
    // The folders and the clip numbers the comment rules choose from; the result folders are picked by count.
    struct Folder {
        const char* name;
        int least;
    };
    const Folder folders[] = {
        {"menu", 6},       {"idle", 10},     {"level_start", 9}, {"simulation_start", 8}, {"simulation_stop", 6},
        {"result_00", 1},  {"result_01", 1}, {"result_02", 1},   {"result_03", 1},        {"result_04", 1},
        {"advancement", 1}};
    for (const Folder& folder : folders) {
        const std::filesystem::path dir = kTree / "data/sounds" / folder.name;
        int clips = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            clips += entry.path().extension() == ".ogg" ? 1 : 0;
        EXPECT_GE(clips, folder.least) << dir;
        for (int i = 0; i < clips; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "%02d.ogg", i);
            SCOPED_TRACE((dir / name).string());
            Measured m;
            ASSERT_TRUE(Measure(dir / name, &m));  // numbered without gaps, and decodes back
            EXPECT_EQ(m.channels, 1);
            EXPECT_GT(m.seconds, 0.5);
            EXPECT_LT(m.seconds, 8.0);
            EXPECT_GT(m.peak, 0.5);  // levelled near full scale
            EXPECT_LE(m.peak, 1.0);
            EXPECT_GT(m.rms, 0.03);  // speech throughout, not a click in silence
        }
    }
}

TEST(VoiceContent, MusicThemesDecodeToLoopsOfSeveralSeconds)
{
    for (int theme = 1; theme <= 3; ++theme) {
        char name[32];
        std::snprintf(name, sizeof name, "theme%02d.ogg", theme);
        SCOPED_TRACE(name);
        Measured m;
        ASSERT_TRUE(Measure(kTree / "data/music" / name, &m));
        EXPECT_EQ(m.channels, 2);
        EXPECT_GE(m.seconds, 8.0);
        EXPECT_GT(m.peak, 0.2);
        EXPECT_LE(m.peak, 1.0);
        EXPECT_GT(m.rms, 0.02);
    }
}

TEST(VoiceContent, TheProfessorHasTheMovingParts)
{
    GameTree tree;
    std::string error;
    ASSERT_TRUE(tree.Load(error)) << error;
    MO* prof = tree.Manager().GetSceneWorld()->FindMO("mo_prof");
    ASSERT_NE(prof, nullptr);
    EXPECT_TRUE(prof->m_bRelativePosition);
    EXPECT_GT(prof->VELOCITY, 0.0f);
    EXPECT_LT(prof->POSREL.x, -3.0f - 2.0f);  // home well outside the view he walks into
    MO* body = prof->GetChild(0);
    ASSERT_NE(body, nullptr);
    M3DObject* mouth = body->GetO(0);
    ASSERT_NE(mouth, nullptr);
    ASSERT_NE(mouth->GetModel(), nullptr);
    EXPECT_GE(mouth->GetModel()->GetFrameCount(), 10u);  // the talk picks frames 0 to 9
    ASSERT_EQ(mouth->GetTagCount(), 2);
    EXPECT_STREQ(mouth->GetTag(0)->name, "EyeL");
    EXPECT_STREQ(mouth->GetTag(1)->name, "EyeR");
    MO* head = body->GetChild(0);
    ASSERT_NE(head, nullptr);
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(head->GetO(i), nullptr);
        EXPECT_NE(head->GetO(i)->GetModel(), nullptr);
    }
}

}  // namespace

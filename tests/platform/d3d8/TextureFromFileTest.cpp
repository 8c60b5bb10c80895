// Texture creation from files: image files rounded up to powers of two with the full mip chain, DDS
// files with their stored levels, and the refusal of files that are missing, short or malformed.
#include <d3dx8tex.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "DeviceFixture.h"
#include "TestFiles.h"
#include "d3dx8/DdsReader.h"

namespace {

// A DDS file: the 128-byte header for the given layout, then the level bytes.
std::vector<BYTE> Dds(UINT width, UINT height, UINT mips, DWORD fourCC, DWORD bits, DWORD red, DWORD alpha,
                      const std::vector<BYTE>& data, DWORD caps2 = 0)
{
    // Header fields not set below stay zero. The offsets count from the start of the file, so they
    // include the 4 bytes of the signature; the header proper is the remaining 124.
    std::vector<BYTE> file(128, 0);
    // Copies the value in the machine's byte order, which matches the little-endian file format
    // only on a little-endian host.
    auto put = [&](size_t offset, DWORD value) { std::memcpy(&file[offset], &value, 4); };
    std::memcpy(file.data(), "DDS ", 4);
    put(4, 124);
    // The flag for a stored mip count is set only with more than one level, while the count itself
    // is written in any case.
    put(8, 0x1007 | (mips > 1 ? 0x20000 : 0));
    put(12, height);
    put(16, width);
    put(28, mips);
    put(76, 32);
    // A four-character code takes precedence over the masks. Without one the layout is plain RGB,
    // marked as having alpha only if an alpha mask is given.
    put(80, fourCC ? 0x4 : (0x40 | (alpha ? 0x1 : 0)));
    put(84, fourCC);
    put(88, bits);
    put(92, red);
    // Green and blue masks follow from the red one: 0xFF0000 gets the 8-bit masks, any other red
    // the 6-bit green and 5-bit blue of a 16-bit layout.
    put(96, red == 0xFF0000 ? 0xFF00 : 0x7E0);
    put(100, red == 0xFF0000 ? 0xFF : 0x1F);
    put(104, alpha);
    put(112, caps2);
    // The data is appended without comparing its size to the header, which lets the tests build
    // files that are too short.
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// Gives each test a device and a folder for its files. A test writes a file, passes its path to
// Load and reads the result back with Texel.
class TextureFile : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        CreateDevice();
    }
    std::string Path(const char* name) { return m_Dir / name; }
    test_files::TempDir m_Dir;
    void WriteBytes(const std::string& path, const std::vector<BYTE>& bytes)
    {
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before a test loads it. Opening it also empties an older file of that name,
        // so a path can be reused for shorter data.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Records the texture in m_Textures, and the tests do not release it themselves. The pointer
    // is examined after a failure as well, so callers must start it as null.
    HRESULT Load(const std::string& path, IDirect3DTexture8** texture)
    {
        const HRESULT hr = D3DXCreateTextureFromFileA(m_pDevice, path.c_str(), texture);
        if (*texture)
            m_Textures.push_back(*texture);
        return hr;
    }
    // Reads four bytes per texel and so fits 32-bit formats only. The row is found through Pitch,
    // which may be larger than the width times 4.
    uint32_t Texel(IDirect3DTexture8* texture, UINT level, UINT x, UINT y)
    {
        D3DLOCKED_RECT locked{};
        // An ASSERT cannot be used in a function that returns a value, so a failed lock is only
        // recorded here.
        EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), S_OK);
        uint32_t texel;
        std::memcpy(&texel, static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + 4 * x, 4);
        texture->UnlockRect(level);
        return texel;
    }
};

TEST_F(TextureFile, ImagesGrowToPowersOfTwoWithTheirWholeMipChain)
{
    // 3 x 5 of one colour becomes 4 x 8 with four levels, still that colour; alpha keeps A8R8G8B8.
    const std::string png = Path("odd.png");
    ASSERT_TRUE(WriteImage(png, 3, 5, std::vector<uint32_t>(15, 0x80336699)));
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(Load(png, &texture), S_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), S_OK);
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(desc.Height, 8u);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    // The longer side sets the count: 4 x 8, 2 x 4, 1 x 2, 1 x 1. The shorter side stays at 1 once
    // it gets there.
    EXPECT_EQ(texture->GetLevelCount(), 4u);
    // The last texel lies outside the original 3 x 5, so this shows that the image was stretched
    // over the new size and not padded.
    EXPECT_EQ(Texel(texture, 0, 3, 7), 0x80336699u);
    EXPECT_EQ(Texel(texture, 3, 0, 0), 0x80336699u);

    // A power-of-two image keeps its texels, top row first; each mip texel is the mean of four.
    const std::string exact = Path("exact.png");
    ASSERT_TRUE(WriteImage(exact, 2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));
    ASSERT_EQ(Load(exact, &texture), S_OK);
    EXPECT_EQ(Texel(texture, 0, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Texel(texture, 0, 1, 1), 0xFFFFFFFFu);
    // Each colour channel is 255 in two of the four texels and 0 in the others; the mean of 127.5
    // is rounded up to 128 = 0x80.
    EXPECT_EQ(Texel(texture, 1, 0, 0), 0xFF808080u);

    // Every image type reads; those without alpha give X8R8G8B8.
    const struct {
        const char* name;
        D3DFORMAT format;
    } types[] = {{"plain.bmp", D3DFMT_X8R8G8B8}, {"plain.tga", D3DFMT_A8R8G8B8}, {"plain.png", D3DFMT_A8R8G8B8}};
    for (const auto& t : types) {
        ASSERT_TRUE(WriteImage(Path(t.name), 8, 8, std::vector<uint32_t>(64, 0xFF102030))) << t.name;
        ASSERT_EQ(Load(Path(t.name), &texture), S_OK) << t.name;
        ASSERT_EQ(texture->GetLevelDesc(0, &desc), S_OK);
        EXPECT_EQ(desc.Format, t.format) << t.name;
        const uint32_t texel = Texel(texture, 0, 4, 4);
        // Only the three colour channels are compared, since the top byte of X8R8G8B8 carries no
        // defined value.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(Channel(texel, c), Channel(0x102030, c), 2) << t.name;
    }
}

TEST_F(TextureFile, DdsKeepsItsFormatAndStoredLevels)
{
    std::vector<BYTE> levels;
    // Texel counts of the 4 x 4, 2 x 2 and 1 x 1 levels. Each level is filled with its own count,
    // so a level rebuilt from the first would read 0xFF000010 instead of 0xFF000004.
    for (uint32_t texel : {16u, 4u, 1u}) {
        for (uint32_t i = 0; i < texel; ++i) {
            const uint32_t value = 0xFF000000u | texel;
            levels.insert(levels.end(), reinterpret_cast<const BYTE*>(&value),
                          reinterpret_cast<const BYTE*>(&value) + 4);
        }
    }
    const std::string path = Path("levels.dds");
    WriteBytes(path, Dds(4, 4, 3, 0, 32, 0xFF0000, 0xFF000000, levels));
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(Load(path, &texture), S_OK);
    EXPECT_EQ(texture->GetLevelCount(), 3u);
    EXPECT_EQ(Texel(texture, 1, 1, 1), 0xFF000004u);  // the stored level, not a rebuilt one
    EXPECT_EQ(Texel(texture, 2, 0, 0), 0xFF000001u);

    // DXT1, 8 x 8 with two levels: compressed blocks pass through.
    const std::vector<BYTE> blocks(4 * 8 + 8, 0x11);
    WriteBytes(path, Dds(8, 8, 2, D3DFMT_DXT1, 0, 0, 0, blocks));
    ASSERT_EQ(Load(path, &texture), S_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(1, &desc), S_OK);
    EXPECT_EQ(desc.Format, D3DFMT_DXT1);
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(desc.Size, 8u);
}

TEST_F(TextureFile, BadFilesAreRefused)
{
    IDirect3DTexture8* texture = nullptr;
    // For a missing file any failure code will do; files that exist but cannot be used must give
    // D3DXERR_INVALIDDATA below.
    EXPECT_TRUE(FAILED(Load(Path("missing.png"), &texture)));
    EXPECT_EQ(texture, nullptr);
    const std::string path = Path("bad.dds");
    const std::vector<BYTE> full(4 * 4 * 4, 0x7F);
    std::vector<BYTE> cut = Dds(4, 4, 1, 0, 32, 0xFF0000, 0, full);
    cut.resize(100);
    // Each row breaks one thing. A 4 x 4 level of 32-bit texels needs 64 bytes, so 63 is the
    // nearest size that must be refused.
    const struct {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"not an image", {'j', 'u', 'n', 'k', 0, 1, 2, 3}},
        {"header cut short", cut},
        {"first level cut short", Dds(4, 4, 1, 0, 32, 0xFF0000, 0, std::vector<BYTE>(63, 0))},
        {"cube map", Dds(4, 4, 1, 0, 32, 0xFF0000, 0, full, 0x200)},
        {"size out of range", Dds(100000, 4, 1, 0, 32, 0xFF0000, 0, full)},
        {"unknown layout", Dds(4, 4, 1, 0, 8, 0xE0, 0, full)},
    };
    for (const auto& c : cases) {
        WriteBytes(path, c.bytes);
        texture = nullptr;
        EXPECT_EQ(Load(path, &texture), D3DXERR_INVALIDDATA) << c.what;
        EXPECT_EQ(texture, nullptr) << c.what;
    }
    // Missing later levels keep the complete ones.
    d3dx8::DdsImage image;
    std::string error;
    // The first level is complete with 64 bytes, but the second has 8 of its 16, so only one of
    // the three levels announced is kept.
    const std::vector<BYTE> partial = Dds(4, 4, 3, 0, 32, 0xFF0000, 0, std::vector<BYTE>(64 + 8, 0));
    ASSERT_TRUE(d3dx8::ReadDds(partial.data(), partial.size(), &image, &error)) << error;
    EXPECT_EQ(image.levels.size(), 1u);
}

}  // namespace

// Value-script files are outside input: any bytes, plain or scrambled, must load, list and save without a
// crash or an out-of-bounds read. The first byte picks the form: odd means the rest is scrambled with the
// fuzz key before it is written, so plain seeds reach the scrambled path too.
#include "FuzzFile.h"

#include "engine/frame/Proto.h"
#include "engine/script/Scrambler.h"
#include "engine/script/ValueScript.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* key = "fz3Kq1Lm";
    static CProto quiet;  // closed: reports are dropped
    SetScriptKey(key);
    SetScriptLog(&quiet);
    if (size == 0)
        return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        std::string plain = bytes;
        bytes.assign(8 + plain.size(), '\0');
        CScrambler().Transform(CScrambler::kScramble, reinterpret_cast<const uint8_t*>(plain.data()),
                               static_cast<uint32_t>(plain.size()), reinterpret_cast<uint8_t*>(&bytes[0]), key, 8);
    }
    const std::string file = WriteFuzzFile("fuzz.vsc", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    const char* path = file.c_str();

    // Every section is read; the first is saved back (each save rewrites the whole file, so saving
    // every one of many sections would spend the run on file writes).
    constexpr int kSaved = 1;
    CPointerList scripts(4);
    CValueScript::LoadAll(path, &scripts);
    int index = 0;
    for (POSITION pos = scripts.GetHeadPosition(); pos; ++index) {
        CValueScript* script = static_cast<CValueScript*>(scripts.GetNext(pos));
        script->GetFloat("Width", 640.0f);
        script->GetString("Name", "x");
        if (index < kSaved)
            script->Save(path);
        delete script;
    }
    CValueScript one;
    one.Load(path, "A");
    one.SetString("Added", "v");
    one.Save(path);
    return 0;
}

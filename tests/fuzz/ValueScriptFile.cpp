// Value-script files are outside input: any bytes, plain or scrambled, must load, list and save without a
// crash or an out-of-bounds read. The first byte picks the form: odd means the rest is scrambled with the
// fuzz key before it is written, so plain seeds reach the scrambled path too.
#include "engine/frame/Proto.h"
#include "engine/script/Scrambler.h"
#include "engine/script/ValueScript.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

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
    char path[] = "/tmp/nolt-fuzz-vsc-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return 0;
    if (write(fd, bytes.data(), bytes.size()) < 0) {
        close(fd);
        unlink(path);
        return 0;
    }
    close(fd);

    CPointerList scripts(4);
    CValueScript::LoadAll(path, &scripts);
    for (POSITION pos = scripts.GetHeadPosition(); pos;) {
        CValueScript* script = static_cast<CValueScript*>(scripts.GetNext(pos));
        script->GetFloat("Width", 640.0f);
        script->GetString("Name", "x");
        script->Save(path);
        delete script;
    }
    CValueScript one;
    one.Load(path, "A");
    one.SetString("Added", "v");
    one.Save(path);
    unlink(path);
    return 0;
}

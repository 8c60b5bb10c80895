// Reads arbitrary bytes as a text script (plain and keyed) and as a string table, and walks every token
// rule over the text.
#include "FuzzFile.h"

#include "engine/script/ScriptFile.h"
#include "engine/script/StringTable.h"

#include <cstring>

namespace {
void WalkText(const CScriptFile& reader)
{
    const char* text = reader.GetText();
    const char* end = reader.GetTextEnd();
    char token[16];
    const char* cursor = text;
    while (reader.GetToken(token, cursor, end)) {
    }
    cursor = text;
    while (reader.GetToken(token, cursor, end, nullptr, 1)) {
    }
    // The path splitter's form: a caller's table and a range that takes in the terminating zero.
    const char* const slash[] = {"/"};
    cursor = text;
    while (reader.GetToken(token, cursor, end + 1, slash, 1)) {
    }
    cursor = text;
    CScriptRange range{text, text};
    while (reader.GetNextBlock(range, cursor, end) && range.pEnd > cursor)
        cursor = range.pEnd;
    cursor = text;
    float vector[3];
    while (reader.GetVector3(vector, cursor, end)) {
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteFuzzFile("script.txt", data, size);
    CScriptFile reader;
    reader.LoadScript(path.c_str(), FuzzKey(), static_cast<int>(std::strlen(FuzzKey())));
    WalkText(reader);
    reader.LoadScript(path.c_str(), nullptr, 0);
    WalkText(reader);

    CStringTable table;
    table.Load(path.c_str());
    table.Lookup("exit_q");
    return 0;
}

// Modules the game loads at run time. The layer knows them by name and hands out its own exports; no
// file is loaded.
#include <cctype>
#include <cstring>
#include <string>

#include <dinput.h>
#include <windows.h>

namespace {

struct Export {
    const char* name;
    FARPROC proc;
};

struct Module {
    const char* fileName;
    const Export* exports;
    size_t exportCount;
    int references;
};

const Export kDirectInputExports[] = {
    {"DirectInput8Create", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&DirectInput8Create))},
};

Module g_modules[] = {
    {"dinput8.dll", kDirectInputExports, sizeof kDirectInputExports / sizeof kDirectInputExports[0], 0},
};

// Module names are matched without regard to case and to a folder in front, as the system loader does.
std::string BaseNameLower(const char* path)
{
    std::string name = path;
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.find('.') == std::string::npos)
        name += ".dll";
    return name;
}

Module* Find(HMODULE handle)
{
    for (Module& module : g_modules) {
        if (reinterpret_cast<HMODULE>(&module) == handle && module.references > 0)
            return &module;
    }
    return nullptr;
}

}  // namespace

HMODULE WINAPI LoadLibraryA(LPCSTR fileName)
{
    if (!fileName)
        return nullptr;
    const std::string name = BaseNameLower(fileName);
    for (Module& module : g_modules) {
        if (name == module.fileName) {
            ++module.references;
            return reinterpret_cast<HMODULE>(&module);
        }
    }
    return nullptr;
}

FARPROC WINAPI GetProcAddress(HMODULE handle, LPCSTR procName)
{
    Module* module = Find(handle);
    if (!module || !procName)
        return nullptr;
    for (size_t i = 0; i < module->exportCount; ++i) {
        if (std::strcmp(module->exports[i].name, procName) == 0)
            return module->exports[i].proc;
    }
    return nullptr;
}

BOOL WINAPI FreeLibrary(HMODULE handle)
{
    Module* module = Find(handle);
    if (!module)
        return FALSE;
    --module->references;
    return TRUE;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR fileName)
{
    static char program;  // the address stands for the program's own image
    if (!fileName)
        return reinterpret_cast<HMODULE>(&program);
    const std::string name = BaseNameLower(fileName);
    for (Module& module : g_modules) {
        if (name == module.fileName && module.references > 0)
            return reinterpret_cast<HMODULE>(&module);
    }
    return nullptr;
}

// Redirecting a loaded module's imports to the substitute: its import descriptors are walked, and
// the address slot of each import of one of the five names is rewritten.

#include <cstring>
#include <type_traits>

#include "platform_control.h"
#include "substitute_calls.h"

namespace platform_control {

namespace {

using any_function = void (*)();

template <typename Function>
any_function erased(Function function) {
    return reinterpret_cast<any_function>(function);
}

// The substitutes have the types of the system's own calls, calling convention included.
static_assert(std::is_same_v<decltype(&platform_substitute::set_timer), decltype(&::SetTimer)>);
static_assert(std::is_same_v<decltype(&platform_substitute::kill_timer), decltype(&::KillTimer)>);
static_assert(
    std::is_same_v<decltype(&platform_substitute::get_system_time), decltype(&::GetSystemTime)>);
static_assert(
    std::is_same_v<decltype(&platform_substitute::message_box), decltype(&::MessageBoxW)>);
static_assert(
    std::is_same_v<decltype(&platform_substitute::get_version), decltype(&::GetVersionExW)>);

const import_substitute substitutes[] = {
    {"SetTimer", erased(&platform_substitute::set_timer)},
    {"KillTimer", erased(&platform_substitute::kill_timer)},
    {"GetSystemTime", erased(&platform_substitute::get_system_time)},
    {"GetVersionExW", erased(&platform_substitute::get_version)},
    {"MessageBoxW", erased(&platform_substitute::message_box)},
};

any_function substitute_for(std::span<const import_substitute> table, const char* name) {
    for (const auto& row : table)
        if (std::strcmp(row.name, name) == 0) return row.function;
    return nullptr;
}

// Writes `value` into an import slot, which the loader leaves read-only.
void write_slot(void** address, void* value) {
    DWORD was = 0;
    if (!VirtualProtect(address, sizeof *address, PAGE_READWRITE, &was)) return;
    *address = value;
    VirtualProtect(address, sizeof *address, was, &was);
}

}  // namespace

std::span<const import_substitute> substitute_calls() { return substitutes; }

substitute_imports::substitute_imports(HMODULE module, std::span<const import_substitute> table) {
    auto* const base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (!base || dos->e_magic != IMAGE_DOS_SIGNATURE) return;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE) return;
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return;
    for (auto* library =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name != 0; ++library) {
        // The names are in the lookup table; the address table beside it holds what the loader
        // bound them to. A module without a lookup table keeps only the addresses.
        if (library->OriginalFirstThunk == 0) continue;
        const auto* names =
            reinterpret_cast<const IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
        auto* bound = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++bound) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* by_name =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            const any_function replacement =
                substitute_for(table, reinterpret_cast<const char*>(by_name->Name));
            if (!replacement) continue;
            auto** address = reinterpret_cast<void**>(&bound->u1.Function);
            slots_.push_back(slot{address, *address});
            write_slot(address, reinterpret_cast<void*>(replacement));
        }
    }
}

substitute_imports::~substitute_imports() {
    for (auto it = slots_.rbegin(); it != slots_.rend(); ++it)
        write_slot(it->address, it->original);
}

}  // namespace platform_control

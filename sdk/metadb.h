#pragma once
// Tracks as the host knows them, lists of them, and their title formatting.

#include <cstddef>

#include "service.h"
#include "string_base.h"

// A compiled title-format script.
class titleformat_object : public service_base {
  public:
    static constexpr GUID class_guid = "{998B6A1F-4CF7-4C4B-B45E-1D7A1C29D412}"_guid;
};
using titleformat_object_ptr = service_ptr_t<titleformat_object>;

// Optional extensions of formatting; the component passes none.
class titleformat_hook;
class titleformat_text_filter;

class metadb_handle : public service_base {
  public:
    static constexpr GUID class_guid = "{0E3D6C2B-1D2F-4B0C-9F51-7E2A3B4C5D60}"_guid;
    // The host's metadata lock, held while fields are formatted.
    virtual void metadb_lock() = 0;
    virtual void metadb_unlock() = 0;
    // Formats `script` against this track into `out`; false when the track could not be read
    // (`out` still holds whatever text was produced).
    virtual bool format_title(titleformat_hook* hook, string_base& out,
                              const titleformat_object_ptr& script,
                              titleformat_text_filter* filter) = 0;
};
using metadb_handle_ptr = service_ptr_t<metadb_handle>;

// A read-only list of tracks lent for the duration of a call.
class metadb_handle_list_cref {
  public:
    virtual std::size_t get_count() const noexcept = 0;
    virtual metadb_handle* get_item(std::size_t index) const noexcept = 0;

  protected:
    ~metadb_handle_list_cref() = default;
};

class titleformat_compiler : public service_base {
  public:
    static constexpr GUID class_guid = "{3F7674AB-044C-4796-8801-6C443C244D88}"_guid;
    // Compiles `script`; false on a syntax error.
    virtual bool compile(titleformat_object_ptr& out, const char* script) = 0;
};

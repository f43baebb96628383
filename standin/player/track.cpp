#include "track.h"

#include <charconv>

#include "host_guard.h"
#include "text_conversions.h"

namespace tallyscope::standin {

void track::set_fields(const field_map& fields) {
    fields_.clear();
    for (const auto& [name, value] : fields) fields_[lower_case(name)] = value;
    length_seconds_ = 0;
    const auto found = fields_.find("length_seconds");
    if (found == fields_.end()) return;
    const std::string& text = found->second;
    double length = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), length);
    if (read.ec == std::errc() && length > 0) length_seconds_ = length;
}

bool track::service_query(service_base*& out, const GUID& guid) {
    if (guid != metadb_handle::class_guid) return false;
    service_add_ref();
    out = this;
    return true;
}

bool track::format_title(titleformat_hook*, string_base& out, const titleformat_object_ptr& script,
                         titleformat_text_filter*) {
    if (!script) {
        out.set_string(std::string_view());
        return false;
    }
    // Every compiled script the module holds came from the host's compiler.
    const auto& compiled = static_cast<const compiled_title_format&>(*script);
    std::string text;
    const bool formatted = answer_module(false, [&] {
        text = standin::format_title(compiled.script(), fields_);
        return true;
    });
    // A text the module's string cannot keep is a title that could not be formatted.
    return out.set_string(text) && formatted;
}

}  // namespace tallyscope::standin

/*
 * Turns a title script into a list of parts once, then builds titles from that list and a track's
 * fields. The compiler host wraps the parsed parts in a counted object, which the module holds and
 * passes back when it wants a title. A malformed script gives no parts at all, while a field the
 * track lacks only puts a placeholder into the finished title.
 */
#include "title_format.h"

#include "host_guard.h"
#include "text_conversions.h"

namespace tallyscope::standin {

namespace {

constexpr std::string_view info_opening = "$info(";
constexpr std::string_view unknown_field = "?";

void add_text(title_script& script, std::string_view text) {
    if (text.empty()) return;
    if (!script.empty() && script.back().what == title_part::kind::text)
        script.back().value += text;
    else
        script.push_back({title_part::kind::text, std::string(text)});
}

}  // namespace

std::optional<title_script> compile_title_format(std::string_view script) {
    title_script result;
    std::size_t at = 0;
    while (at < script.size()) {
        const std::size_t special = script.find_first_of("%$", at);
        // When no special character is left, special is npos and substr cuts the huge count at the
        // end of the script, so this adds the rest. Two names side by side leave an empty text
        // between them, which adds no part.
        add_text(result, script.substr(at, special - at));
        if (special == std::string_view::npos) break;
        if (script[special] == '%') {
            const std::size_t close = script.find('%', special + 1);
            if (close == std::string_view::npos || close == special + 1) return std::nullopt;
            result.push_back({title_part::kind::field,
                              lower_case(script.substr(special + 1, close - special - 1))});
            at = close + 1;
        } else {
            if (script.substr(special, info_opening.size()) != info_opening) return std::nullopt;
            const std::size_t name = special + info_opening.size();
            const std::size_t close = script.find(')', name);
            if (close == std::string_view::npos || close == name) return std::nullopt;
            result.push_back(
                {title_part::kind::info, lower_case(script.substr(name, close - name))});
            at = close + 1;
        }
    }
    // For example, %Artist% - $info(codec) gives the field artist, the text " - " and the info
    // codec.
    return result;
}

std::string format_title(const title_script& script, const field_map& fields) {
    std::string out;
    for (const auto& part : script) {
        if (part.what == title_part::kind::text) {
            out += part.value;
            continue;
        }
        const auto found = fields.find(part.value);
        out += found == fields.end() ? unknown_field : std::string_view(found->second);
    }
    return out;
}

int compiled_title_format::service_release() noexcept {
    // The count is copied to a local because references_ is gone once the object has deleted
    // itself.
    const int left = --references_;
    if (left == 0) delete this;
    return left;
}

bool compiled_title_format::service_query(service_base*& out, const GUID& guid) {
    if (guid != titleformat_object::class_guid) return false;
    service_add_ref();
    out = this;
    return true;
}

bool titleformat_compiler_host::compile(titleformat_object_ptr& out, const char* script) {
    // Cleared first, so that a null or malformed script does not leave the caller holding an
    // earlier one.
    out.release();
    if (!script) return false;
    return answer_module(false, [&] {
        auto parts = compile_title_format(script);
        if (!parts) return false;
        out = new compiled_title_format(std::move(*parts));
        return true;
    });
}

}  // namespace tallyscope::standin

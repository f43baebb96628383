/*
 * Formats a compiled fake script against the track's map of fields and records each call with the
 * lock state at that moment. The pieces come from the script object itself, so nothing is parsed
 * again here.
 */
#include "fake_track.h"

#include "fake_titleformat.h"

namespace tallyscope::testing {

std::string fake_track::field_text(const std::string& key) const {
    const auto found = fields.find(key);
    return found == fields.end() ? std::string("?") : found->second;
}

bool fake_track::format_title(titleformat_hook* hook, string_base& out,
                              const titleformat_object_ptr& script,
                              titleformat_text_filter* filter) {
    if (hook || filter) ++calls_with_hook_or_filter;
    // A null pointer or a script of another type gives null here; the call then sets an empty
    // text, is still recorded, and returns false.
    const auto* compiled = dynamic_cast<const fake_script*>(script.get());
    std::string text;
    if (compiled) {
        for (const auto& piece : compiled->pieces()) {
            switch (piece.what) {
                case script_piece::kind::literal:
                    text += piece.text;
                    break;
                case script_piece::kind::field:
                    text += field_text(piece.text);
                    break;
                case script_piece::kind::info:
                    text += field_text("info:" + piece.text);
                    break;
            }
        }
    }
    out.set_string(text);
    formats.push_back({compiled ? compiled->text() : std::string(), text, locked()});
    return compiled && format_succeeds;
}

metadb_handle* fake_item_list::get_item(std::size_t index) const noexcept {
    // Every valid index gives the same track, and no reference is added for the caller.
    return index < count ? &item : nullptr;
}

}  // namespace tallyscope::testing

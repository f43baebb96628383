/*
 * Splits a script into literal, field and info pieces and hands them out in a reference-counted
 * object, from which the fake track later builds its text. Each script holds a reference to the
 * compiler's live count, raised when it is made and lowered when it is deleted, so the compiler
 * must outlive its scripts.
 */
#include "fake_titleformat.h"

#include <utility>

namespace tallyscope::testing {

fake_script::fake_script(std::string text, std::vector<script_piece> pieces, int& live) noexcept
    : text_(std::move(text)), pieces_(std::move(pieces)), live_(live) {
    ++live_;
}

fake_script::~fake_script() { --live_; }

int fake_script::service_release() noexcept {
    // The count is copied first, because no member may be read once the object has deleted itself.
    const int left = --references_;
    if (left == 0) delete this;
    return left;
}

bool fake_script::service_query(service_base*& out, const GUID& guid) {
    if (guid != titleformat_object::class_guid) return false;
    out = this;
    ++references_;
    return true;
}

bool parse_script(std::string_view script, std::vector<script_piece>& pieces) {
    constexpr std::string_view info_open = "$info(";
    pieces.clear();
    std::size_t at = 0;
    while (at < script.size()) {
        if (script[at] == '%') {
            const auto close = script.find('%', at + 1);
            if (close == std::string_view::npos) return false;
            pieces.push_back(
                {script_piece::kind::field, std::string(script.substr(at + 1, close - at - 1))});
            at = close + 1;
        } else if (script[at] == '$') {
            // Near the end of the script substr gives a shorter text, which simply does not match.
            if (script.substr(at, info_open.size()) != info_open) return false;
            const auto name_at = at + info_open.size();
            const auto close = script.find(')', name_at);
            if (close == std::string_view::npos) return false;
            pieces.push_back(
                {script_piece::kind::info, std::string(script.substr(name_at, close - name_at))});
            at = close + 1;
        } else {
            // The character at `at` is neither % nor $, so the literal holds at least one
            // character and the loop moves on.
            const auto next = script.find_first_of("%$", at);
            const auto end = next == std::string_view::npos ? script.size() : next;
            pieces.push_back(
                {script_piece::kind::literal, std::string(script.substr(at, end - at))});
            at = end;
        }
    }
    return true;
}

bool fake_titleformat_compiler::compile(titleformat_object_ptr& out, const char* script) {
    // A null script counts as an empty one, which parses into no pieces.
    const std::string text = script ? script : "";
    compiled.push_back(text);
    std::vector<script_piece> pieces;
    if (rejected.contains(text) || !parse_script(text, pieces)) return false;
    // A script starts with one reference, which attach takes over without adding another, so
    // releasing that pointer can delete it.
    out.attach(new fake_script(text, std::move(pieces), live_scripts));
    return true;
}

}  // namespace tallyscope::testing

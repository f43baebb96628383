#pragma once
// Title formatting as the fake host does it: scripts made of literal text, `%field%` and
// `$info(name)` pieces. A compiled script is a counted object that deletes itself at its last
// release, so a leaked reference shows up as a leak under the sanitizers.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fake_service.h"
#include "metadb.h"

namespace tallyscope::testing {

struct script_piece {
    enum class kind { literal, field, info } what;
    std::string text;  // the literal text, the field name or the info name
};

class fake_script final : public titleformat_object {
  public:
    fake_script(std::string text, std::vector<script_piece> pieces, int& live) noexcept;
    fake_script(const fake_script&) = delete;
    fake_script& operator=(const fake_script&) = delete;

    int service_add_ref() noexcept override { return ++references_; }
    int service_release() noexcept override;
    bool service_query(service_base*& out, const GUID& guid) override;

    const std::string& text() const noexcept { return text_; }
    const std::vector<script_piece>& pieces() const noexcept { return pieces_; }

  private:
    ~fake_script();

    std::string text_;
    std::vector<script_piece> pieces_;
    int& live_;
    int references_ = 1;
};

// Splits a script into its pieces; false for a text that is not a script of the supported forms
// (an unclosed `%`, an unknown `$` function).
bool parse_script(std::string_view script, std::vector<script_piece>& pieces);

class fake_titleformat_compiler final : public fake_service<titleformat_compiler> {
  public:
    bool compile(titleformat_object_ptr& out, const char* script) override;

    // Scripts that fail to compile, besides those that do not parse.
    std::set<std::string> rejected;
    // Every script asked for, in order, whether it compiled or not.
    std::vector<std::string> compiled;
    // Compiled scripts not yet released by everyone.
    int live_scripts = 0;
};

}  // namespace tallyscope::testing

#pragma once
// Title formatting over a track's fields: the host compiles a script once and formats it against
// any track. The scripts are made of literal text, `%field%` and `$info(name)`; both kinds of
// name are looked up among the track's fields, case-insensitively, and a field that the track
// lacks formats as "?".

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "metadb.h"
#include "service.h"

namespace tallyscope::standin {

// A track's fields by lower-case name.
using field_map = std::map<std::string, std::string, std::less<>>;

struct title_part {
    enum class kind { text, field, info };
    kind what;
    std::string value;  // the literal text, or the lower-case field name
};
using title_script = std::vector<title_part>;

// The parts of `script`, or nothing when the script is malformed: a `%` without its closing `%`,
// an empty name, or a `$` that does not begin `$info(name)`.
std::optional<title_script> compile_title_format(std::string_view script);

std::string format_title(const title_script& script, const field_map& fields);

// A compiled script as the module holds it: counted, and deleted at its last release.
class compiled_title_format final : public titleformat_object {
  public:
    explicit compiled_title_format(title_script script) : script_(std::move(script)) {}

    int service_add_ref() noexcept override { return ++references_; }
    int service_release() noexcept override;
    bool service_query(service_base*& out, const GUID& guid) override;

    const title_script& script() const noexcept { return script_; }

  private:
    ~compiled_title_format() = default;

    title_script script_;
    int references_ = 0;
};

class titleformat_compiler_host final : public service_static<titleformat_compiler> {
  public:
    bool compile(titleformat_object_ptr& out, const char* script) override;
};

}  // namespace tallyscope::standin

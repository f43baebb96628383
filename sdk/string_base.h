#pragma once
// A text that one side fills for the other: UTF-8, any length. Crossing the module boundary as an
// interface keeps each side's memory with that side. Its operations raise nothing, since the side
// that calls them may have an unwinder of its own: one that cannot keep the text (out of memory)
// says so by returning false and leaves the text as it was.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

class string_base {
  public:
    virtual const char* get_ptr() const noexcept = 0;
    virtual std::size_t length() const noexcept = 0;
    virtual bool set_string(const char* text, std::size_t size) noexcept = 0;
    virtual bool add_string(const char* text, std::size_t size) noexcept = 0;

    bool set_string(std::string_view text) noexcept { return set_string(text.data(), text.size()); }
    bool add_string(std::string_view text) noexcept { return add_string(text.data(), text.size()); }
    std::string_view view() const noexcept { return {get_ptr(), length()}; }

  protected:
    ~string_base() = default;
};

// The usual string_base, over std::string.
class string8 final : public string_base {
  public:
    string8() = default;
    explicit string8(std::string_view text) : text_(text) {}

    const char* get_ptr() const noexcept override { return text_.c_str(); }
    std::size_t length() const noexcept override { return text_.size(); }
    bool set_string(const char* text, std::size_t size) noexcept override {
        return kept([&] { text_.assign(text, size); });
    }
    bool add_string(const char* text, std::size_t size) noexcept override {
        return kept([&] { text_.append(text, size); });
    }
    using string_base::add_string;
    using string_base::set_string;

    const std::string& str() const noexcept { return text_; }
    std::string& str() noexcept { return text_; }

  private:
    // Whether `change` kept its text: one that runs out of memory leaves the text as it was.
    template <class Change>
    static bool kept(Change&& change) noexcept {
        try {
            change();
            return true;
        } catch (...) {
            return false;
        }
    }

    std::string text_;
};

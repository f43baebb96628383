#pragma once
// The host's own failures. They end the operation in progress and travel back to the host, which
// reports their text. Visible across module boundaries so that a host catches what a module throws.

#include <stdexcept>

#if defined(_WIN32)
#define SDK_EXPORTED_TYPE
#else
#define SDK_EXPORTED_TYPE __attribute__((visibility("default")))
#endif

class SDK_EXPORTED_TYPE host_exception : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class SDK_EXPORTED_TYPE exception_service_not_found : public host_exception {
  public:
    exception_service_not_found() : host_exception("Service not found") {}
};

class SDK_EXPORTED_TYPE exception_service_duplicated : public host_exception {
  public:
    exception_service_duplicated() : host_exception("Service duplicated") {}
};

class SDK_EXPORTED_TYPE exception_service_extension_not_found : public host_exception {
  public:
    exception_service_extension_not_found() : host_exception("Service extension not found") {}
};

class SDK_EXPORTED_TYPE exception_bug_check : public host_exception {
  public:
    exception_bug_check() : host_exception("Bug check") {}
};

// A stream held data that cannot be read as what it should be.
class SDK_EXPORTED_TYPE exception_io_data : public host_exception {
  public:
    exception_io_data() : host_exception("Unsupported format or corrupted data") {}

  protected:
    explicit exception_io_data(const char* text) : host_exception(text) {}
};

// A stream ended before the bytes that had to be there.
class SDK_EXPORTED_TYPE exception_io_data_truncation : public exception_io_data {
  public:
    exception_io_data_truncation() : exception_io_data("Unexpected end of stream") {}
};

// The user or the host cancelled a stream operation.
class SDK_EXPORTED_TYPE exception_aborted : public host_exception {
  public:
    exception_aborted() : host_exception("User abort") {}
};

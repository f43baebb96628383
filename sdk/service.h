#pragma once
// The service model: every object the host and a component exchange is a service with a
// reference count and an interface query, handed out by factories that a module links into
// its service list.
// The rules of the contract (one thread, static single instances, who owns which text) stand at
// the head of sdk.h.

#include <cstddef>
#include <utility>

#include "guid.h"

class service_base {
  public:
    virtual int service_release() noexcept = 0;
    virtual int service_add_ref() noexcept = 0;
    // Sets `out` to this object seen as the interface `guid` (with a reference added) and
    // returns true, or returns false when the object does not implement that interface.
    virtual bool service_query(service_base*& out, const GUID& guid) = 0;

  protected:
    service_base() = default;
    service_base(const service_base&) = default;
    service_base& operator=(const service_base&) = default;
    ~service_base() = default;
};

// A counted reference: adds a reference when it takes an object and releases it when it lets go.
template <class T>
class service_ptr_t {
  public:
    service_ptr_t() = default;
    service_ptr_t(T* p) : ptr_(p) {  // NOLINT(google-explicit-constructor): takes a reference
        if (ptr_) ptr_->service_add_ref();
    }
    service_ptr_t(const service_ptr_t& other) : service_ptr_t(other.ptr_) {}
    service_ptr_t(service_ptr_t&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    ~service_ptr_t() { release(); }
    service_ptr_t& operator=(service_ptr_t other) noexcept {
        std::swap(ptr_, other.ptr_);
        return *this;
    }

    // Takes over a reference that was already added for us.
    void attach(T* p) noexcept {
        release();
        ptr_ = p;
    }
    void release() noexcept {
        if (ptr_) std::exchange(ptr_, nullptr)->service_release();
    }

    T* get() const noexcept { return ptr_; }
    T* operator->() const noexcept { return ptr_; }
    T& operator*() const noexcept { return *ptr_; }
    explicit operator bool() const noexcept { return ptr_ != nullptr; }

  private:
    T* ptr_ = nullptr;
};

using service_ptr = service_ptr_t<service_base>;

// Asks `object` for interface T by T::class_guid; an empty pointer when it does not implement T.
template <class T>
service_ptr_t<T> service_query_t(service_base* object, const GUID& guid = T::class_guid) {
    service_ptr_t<T> result;
    service_base* out = nullptr;
    if (object && object->service_query(out, guid)) result.attach(static_cast<T*>(out));
    return result;
}

// One entry of a module's service list: the class GUID of the host interface that its service
// implements, and the means to obtain the service. Factories are linked at the head of a list,
// so the list runs from the last factory constructed back to the first.
class service_factory_base {
  public:
    service_factory_base(const GUID& class_guid, service_factory_base*& list_head) noexcept
        : class_guid_(class_guid), next_(list_head) {
        list_head = this;
    }
    service_factory_base(const service_factory_base&) = delete;
    service_factory_base& operator=(const service_factory_base&) = delete;

    const GUID& get_class_guid() const noexcept { return class_guid_; }
    service_factory_base* get_next() const noexcept { return next_; }

    // Sets `out` to the service, with a reference added for the caller.
    virtual void instance_create(service_ptr& out) = 0;

  protected:
    ~service_factory_base() = default;

  private:
    GUID class_guid_;
    service_factory_base* next_;
};

// Services that live as long as the module: references are not counted, both answer 1.
template <class Interface>
class service_static : public Interface {
  public:
    using Interface::Interface;
    int service_release() noexcept final { return 1; }
    int service_add_ref() noexcept final { return 1; }
    bool service_query(service_base*& out, const GUID& guid) override {
        if (guid == Interface::class_guid) {
            out = static_cast<Interface*>(this);
            return true;
        }
        return false;
    }
};

// A factory that hands out one static service object.
class service_factory_static : public service_factory_base {
  public:
    service_factory_static(const GUID& class_guid, service_factory_base*& list_head,
                           service_base& instance) noexcept
        : service_factory_base(class_guid, list_head), instance_(instance) {}
    void instance_create(service_ptr& out) override { out = &instance_; }

  private:
    service_base& instance_;
};

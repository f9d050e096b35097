#pragma once

#include <memory>
#include <utility>

// The process-wide backend of one platform layer. I names the layer's interface and
// provides `static std::unique_ptr<I> makeDefault()`; get() creates that on first use.
// Tests install a fake with set() (or ScopedBackend) and drop it with reset().
template <class I> class Backend {
public:
    static I &get()
    {
        auto &p = slot();
        if (!p)
            p = I::makeDefault();
        return *p;
    }
    static bool exists() { return static_cast<bool>(slot()); }
    static void set(std::unique_ptr<I> backend) { slot() = std::move(backend); }
    static void reset() { slot().reset(); }

private:
    static std::unique_ptr<I> &slot()
    {
        static std::unique_ptr<I> p;
        return p;
    }
};

// Installs a backend for one scope and drops it again; returns the installed object.
template <class I> class ScopedBackend {
public:
    template <class Impl>
    explicit ScopedBackend(std::unique_ptr<Impl> backend) : m_raw(backend.get())
    {
        Backend<I>::set(std::move(backend));
    }
    ~ScopedBackend() { Backend<I>::reset(); }
    ScopedBackend(const ScopedBackend &) = delete;
    ScopedBackend &operator=(const ScopedBackend &) = delete;

    I *get() const { return m_raw; }

private:
    I *m_raw;
};

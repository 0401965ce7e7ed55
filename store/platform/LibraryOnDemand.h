#pragma once

// A shared library opened at the first call of one of its functions instead of at program start.
// Loading a library and the libraries it needs costs every start its relocations; libpq (with
// its TLS, Kerberos and LDAP libraries) and libxlsxwriter (with libcrypto) were a third of the
// program's loading, for a server session or a spreadsheet export that most runs never make.
// The library's own header declares its functions; a source of forwarders defines each one as
// a call through the pointer this gives (USTOYAN_CALL_ON_DEMAND). POSIX only: on Windows the
// programs link the libraries as usual.
class LibraryOnDemand
{
public:
    explicit LibraryOnDemand(const char *fileName)
        : m_fileName(fileName)
    {
    }

    // The library's function `name`, the library opened first if need be. A library that cannot
    // be opened, or lacks the function, raises StoreError.
    template <typename Function>
    Function *function(const char *name)
    {
        return reinterpret_cast<Function *>(symbol(name));
    }

private:
    void *symbol(const char *name);

    const char *m_fileName;
    void *m_handle = nullptr;
};

// The body of a forwarder: the function of the same name in `library`, looked up once.
#define USTOYAN_CALL_ON_DEMAND(library, name, ...)                                                  \
    static auto *const real = (library).function<decltype(name)>(#name);                           \
    return real(__VA_ARGS__)

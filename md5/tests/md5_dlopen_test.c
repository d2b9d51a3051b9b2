/*
 * A C caller of the library: it includes the public header as C, loads
 * "Md5.fne" by its file name at run time (dlopen, or LoadLibraryA on
 * Windows) and calls every export through a pointer resolved by name.
 * Usage: md5_dlopen_test <directory holding Md5.fne>
 */
#include <stdio.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
/* The module handle type, so the rest of the file can use one name on both platforms. */
typedef HMODULE Library;
static Library open_library(const char* path) {
    return LoadLibraryA(path);
}
static void* find_symbol(Library library, const char* name) {
    /* GetProcAddress gives a function pointer; its bits travel as void*. */
    FARPROC symbol = GetProcAddress(library, name);
    void* bits = NULL;
    memcpy(&bits, &symbol, sizeof bits);
    return bits;
}
/* FreeLibrary returns nonzero on success. Mapping that to 0, and failure to -1, matches dlclose,
   so main checks both the same way. */
static int close_library(Library library) {
    return FreeLibrary(library) ? 0 : -1;
}
static const char* load_error(void) {
    /* Static, so the text outlives the call; each call overwrites it. */
    static char text[32];
    snprintf(text, sizeof text, "error %lu", (unsigned long)GetLastError());
    return text;
}
#else
#include <dlfcn.h>
typedef void* Library;
static Library open_library(const char* path) {
    /* RTLD_NOW resolves every undefined symbol while loading, so a missing dependency fails here
       rather than at the first call. RTLD_LOCAL keeps the library's symbols out of the global
       namespace. */
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}
static void* find_symbol(Library library, const char* name) {
    return dlsym(library, name);
}
static int close_library(Library library) {
    return dlclose(library);
}
static const char* load_error(void) {
    return dlerror();
}
#endif

#include "md5/md5.h"

/* Shared by CHECK, resolve and main. Any nonzero value makes the exit status 1. */
static int failures = 0;

/* A failed check is counted and the run goes on, so one run reports every failing check. */
#define CHECK(condition)                                                                  \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                                   \
        }                                                                                 \
    } while (0)

/* ISO C has no conversion from void* to a function pointer; copy the bits. */
static void* resolve(Library library, const char* name, void* function_pointer, size_t size) {
    void* symbol = find_symbol(library, name);
    /* A missing export is counted and its pointer stays NULL. main tries all ten names before it
       stops. */
    if (symbol == NULL) {
        fprintf(stderr, "export %s not found: %s\n", name, load_error());
        ++failures;
    } else {
        /* size is the size of the destination pointer variable, so the copy fills exactly that
           variable. */
        memcpy(function_pointer, &symbol, size);
    }
    return symbol;
}

/* Passes the variable's address and its own size, so each pointer gets the bytes that fit its
   type. */
#define RESOLVE(library, variable, name) resolve(library, name, &variable, sizeof variable)

/* High nibble first: byte 0x9e becomes '9' then 'e'. It writes 32 characters and a terminator, so
   text needs 33 bytes. */
static void to_hex(const unsigned char digest[16], char text[33]) {
    static const char digits[] = "0123456789abcdef";
    int i;
    for (i = 0; i < 16; ++i) {
        text[2 * i] = digits[digest[i] >> 4];
        text[2 * i + 1] = digits[digest[i] & 15];
    }
    text[32] = '\0';
}

int main(int argc, char** argv) {
    char path[4096];
    Library library;
    /* __typeof__ of each declared function gives a pointer type that matches the header's
       prototype, so every call below is checked against it at compile time. */
    __typeof__(MD5Init)* md5_init = NULL;
    __typeof__(MD5Update)* md5_update = NULL;
    __typeof__(MD5Final)* md5_final = NULL;
    __typeof__(MDString)* md_string = NULL;
    __typeof__(GetCFSId)* get_cfs_id = NULL;
    __typeof__(Get_Tw)* get_tw = NULL;
    __typeof__(GetCFS)* get_cfs_number = NULL;
    __typeof__(GetFga)* get_fga = NULL;
    __typeof__(Get_cfs)* get_cfs = NULL;
    __typeof__(Get_W)* get_w = NULL;

    if (argc != 2) {
        fprintf(stderr, "usage: %s <directory holding Md5.fne>\n", argv[0]);
        return 2;
    }
    /* A directory path too long for the buffer is cut off by snprintf, and the open below then
       fails. */
    snprintf(path, sizeof path, "%s/Md5.fne", argv[1]);
    library = open_library(path);
    if (library == NULL) {
        fprintf(stderr, "cannot load %s: %s\n", path, load_error());
        return 1;
    }

    RESOLVE(library, md5_init, "MD5Init");
    RESOLVE(library, md5_update, "MD5Update");
    RESOLVE(library, md5_final, "MD5Final");
    RESOLVE(library, md_string, "MDString");
    RESOLVE(library, get_cfs_id, "GetCFSId");
    RESOLVE(library, get_tw, "Get_Tw");
    RESOLVE(library, get_cfs_number, "GetCFS");
    RESOLVE(library, get_fga, "GetFga");
    RESOLVE(library, get_cfs, "Get_cfs");
    RESOLVE(library, get_w, "Get_W");
    /* Stops before anything is called through a NULL pointer. */
    if (failures != 0) {
        return 1;
    }

    /* Internal names stay hidden. */
    CHECK(find_symbol(library, "compress_blocks") == NULL);
    CHECK(find_symbol(library, "digest_text") == NULL);

    /* The test suite of RFC 1321, appendix A.5, through MDString. */
    {
        static const char* const suite[][2] = {
            {"", "d41d8cd98f00b204e9800998ecf8427e"},
            {"a", "0cc175b9c0f1b6a831c399e269772661"},
            {"abc", "900150983cd24fb0d6963f7d28e17f72"},
            {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
            {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
            {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
             "d174ab98d277d9f5a5611c2c9f419d9f"},
            {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
             "0",
             "57edf4a22be3c955ac49da2e2107b67a"},
        };
        size_t i;
        for (i = 0; i < sizeof suite / sizeof suite[0]; ++i) {
            /* strlen gives the right length because none of the suite's inputs holds a zero byte. */
            const char* text = md_string(suite[i][0], (uint32_t)strlen(suite[i][0]));
            if (strcmp(text, suite[i][1]) != 0) {
                fprintf(stderr, "MD5 (\"%s\") = %s, expected %s\n", suite[i][0], text, suite[i][1]);
                ++failures;
            }
        }
    }

    {
        Md5Context context;
        unsigned char digest[16];
        char text[33];
        /* Static, so every byte is zero; it is compared with the context after MD5Final. */
        static const Md5Context zero_context;

        md5_init(&context);
        /* Splitting "abc" across two calls must give the one-call digest, which checks buffering
           between calls. */
        md5_update(&context, "a", 1);
        md5_update(&context, "bc", 2);
        md5_final(digest, &context);
        to_hex(digest, text);
        CHECK(strcmp(text, "900150983cd24fb0d6963f7d28e17f72") == 0);
        /* MD5Final is expected to leave the context all zero. */
        CHECK(memcmp(&context, &zero_context, sizeof context) == 0);
    }
    {
        const char* text = md_string("message digest", 14);
        CHECK(strcmp(text, "f96b697d7cb7938d525a2f31aaf161d0") == 0);
        /* Both names are expected to resolve to the same address, that is, to one function. */
        CHECK(get_cfs_id == md_string);
        /* The returned area is the one text already points to, so text now reads as the digest of
           "abc". */
        CHECK(get_cfs_id("abc", 3) == text);
        CHECK(strcmp(text, "900150983cd24fb0d6963f7d28e17f72") == 0);

        /* Get_Tw is expected to return 0 for the reference name and to leave that input's digest
           text in the shared area, and to return -1 for other input while still overwriting the
           area. */
        CHECK(get_tw("Md5.fne", 7) == 0);
        CHECK(strcmp(text, "547b6904dcb4686945958bd804907695") == 0);
        CHECK(get_tw("abc", 3) == -1);
        CHECK(strcmp(text, "900150983cd24fb0d6963f7d28e17f72") == 0);
    }
    /* The argument -7 is expected to make no difference to the result. */
    CHECK(get_cfs_number(-7) == 2008);
    CHECK(get_fga() == 10);
    CHECK(get_cfs() == 1979);
    CHECK(get_w() == 888);

    /* close_library returns 0 on success on both platforms. */
    CHECK(close_library(library) == 0);
    if (failures == 0) {
        printf("Md5.fne: all ten exports load and answer from C\n");
    }
    return failures == 0 ? 0 : 1;
}

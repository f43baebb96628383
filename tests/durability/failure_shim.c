/* Makes one file operation of a program fail as a full or failing disk would, when the program is
 * started with LD_PRELOAD naming this library:
 *   TALLYSCOPE_FAIL_CALL   write (ENOSPC), fsync (EIO), rename (EIO) or fopen (EACCES), or
 *                          several of them joined by commas
 *   TALLYSCOPE_FAIL_PATH   how the names of the files that fail end, for example ".cfg.tmp"
 *   TALLYSCOPE_FAIL_AFTER  for write: the bytes that such files take before the disk is full
 * Every other call goes to the C library unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static void* next_function(const char* name) { return dlsym(RTLD_NEXT, name); }

static int failing(const char* call) {
    const size_t length = strlen(call);
    for (const char* chosen = getenv("TALLYSCOPE_FAIL_CALL"); chosen && *chosen;) {
        const char* comma = strchr(chosen, ',');
        const size_t chosen_length = comma ? (size_t)(comma - chosen) : strlen(chosen);
        if (chosen_length == length && strncmp(chosen, call, length) == 0) return 1;
        chosen = comma ? comma + 1 : NULL;
    }
    return 0;
}

static int names_failing_file(const char* path) {
    const char* ending = getenv("TALLYSCOPE_FAIL_PATH");
    if (!ending || !path) return 0;
    const size_t length = strlen(path), ending_length = strlen(ending);
    return length >= ending_length && strcmp(path + length - ending_length, ending) == 0;
}

static int opens_failing_file(int descriptor) {
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length < 0) return 0;
    path[length] = '\0';
    return names_failing_file(path);
}

static size_t bytes_written;

ssize_t write(int descriptor, const void* data, size_t size) {
    ssize_t (*next)(int, const void*, size_t);
    void* found = next_function("write");
    memcpy(&next, &found, sizeof found);
    if (failing("write") && opens_failing_file(descriptor)) {
        const char* after = getenv("TALLYSCOPE_FAIL_AFTER");
        const size_t room = after ? strtoul(after, NULL, 10) : 0;
        if (bytes_written >= room) {
            errno = ENOSPC;
            return -1;
        }
        if (size > room - bytes_written) size = room - bytes_written;
        const ssize_t done = next(descriptor, data, size);
        if (done > 0) bytes_written += (size_t)done;
        return done;
    }
    return next(descriptor, data, size);
}

int fsync(int descriptor) {
    int (*next)(int);
    void* found = next_function("fsync");
    memcpy(&next, &found, sizeof found);
    if (failing("fsync") && opens_failing_file(descriptor)) {
        errno = EIO;
        return -1;
    }
    return next(descriptor);
}

int rename(const char* from, const char* to) {
    int (*next)(const char*, const char*);
    void* found = next_function("rename");
    memcpy(&next, &found, sizeof found);
    if (failing("rename") && names_failing_file(from)) {
        errno = EIO;
        return -1;
    }
    return next(from, to);
}

static FILE* open_stream(const char* name, const char* path, const char* mode) {
    FILE* (*next)(const char*, const char*);
    void* found = next_function(name);
    memcpy(&next, &found, sizeof found);
    if (failing("fopen") && names_failing_file(path)) {
        errno = EACCES;
        return NULL;
    }
    return next(path, mode);
}

FILE* fopen(const char* path, const char* mode) { return open_stream("fopen", path, mode); }
FILE* fopen64(const char* path, const char* mode) { return open_stream("fopen64", path, mode); }

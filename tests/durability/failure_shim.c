/* Makes one file operation of a program fail as a full or failing disk would, when the program is
 * started with LD_PRELOAD naming this library:
 *   TALLYSCOPE_FAIL_CALL   write (ENOSPC), read (EIO), fsync (EIO), rename (EIO), fopen (EACCES),
 *                          open for writing (EACCES, as for a file of another user) or tmpfile
 *                          (EROFS, as where the temporary folder is read-only, whatever the
 *                          path), or several of them joined by commas
 *   TALLYSCOPE_FAIL_PATH   how the names of the files that fail end, for example ".cfg.tmp"
 *   TALLYSCOPE_FAIL_AFTER  for write: the bytes that such files take before the disk is full;
 *                          for read: the bytes that such files give before the disk fails
 * Every other call goes to the C library unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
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

/* Shortens `size` to the room left after `used` bytes of a failing file; false, with errno set to
 * `code`, when none is left. */
static int within_room(size_t used, size_t* size, int code) {
    const char* after = getenv("TALLYSCOPE_FAIL_AFTER");
    const size_t room = after ? strtoul(after, NULL, 10) : 0;
    if (used >= room) {
        errno = code;
        return 0;
    }
    if (*size > room - used) *size = room - used;
    return 1;
}

static size_t bytes_written, bytes_read;

ssize_t write(int descriptor, const void* data, size_t size) {
    ssize_t (*next)(int, const void*, size_t);
    void* found = next_function("write");
    memcpy(&next, &found, sizeof found);
    if (failing("write") && opens_failing_file(descriptor)) {
        if (!within_room(bytes_written, &size, ENOSPC)) return -1;
        const ssize_t done = next(descriptor, data, size);
        if (done > 0) bytes_written += (size_t)done;
        return done;
    }
    return next(descriptor, data, size);
}

ssize_t read(int descriptor, void* data, size_t size) {
    ssize_t (*next)(int, void*, size_t);
    void* found = next_function("read");
    memcpy(&next, &found, sizeof found);
    if (failing("read") && opens_failing_file(descriptor)) {
        if (!within_room(bytes_read, &size, EIO)) return -1;
        const ssize_t done = next(descriptor, data, size);
        if (done > 0) bytes_read += (size_t)done;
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

static FILE* temporary_stream(const char* name) {
    FILE* (*next)(void);
    void* found = next_function(name);
    memcpy(&next, &found, sizeof found);
    if (failing("tmpfile")) {
        errno = EROFS;
        return NULL;
    }
    return next();
}

FILE* tmpfile(void) { return temporary_stream("tmpfile"); }
FILE* tmpfile64(void) { return temporary_stream("tmpfile64"); }

static int open_file(const char* name, const char* path, int flags, mode_t mode) {
    int (*next)(const char*, int, ...);
    void* found = next_function(name);
    memcpy(&next, &found, sizeof found);
    if (failing("open") && (flags & O_ACCMODE) != O_RDONLY && names_failing_file(path)) {
        errno = EACCES;
        return -1;
    }
    return next(path, flags, mode);
}

/* The mode is there only when the call may create the file. */
static mode_t mode_of(int flags, va_list arguments) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(arguments, int)
                                                                 : 0;
}

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_of(flags, arguments);
    va_end(arguments);
    return open_file("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_of(flags, arguments);
    va_end(arguments);
    return open_file("open64", path, flags, mode);
}

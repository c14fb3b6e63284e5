#pragma once
/*
 * Stand-in meeting engine: the four calls and the event callback of the meeting
 * engine library, built by us so that the client can be run and tested without
 * the real engine. The client loads it at run time from resources/pj/ and may
 * include this header for the function pointer types.
 *
 * Calls
 *   Every text argument points to a zero-filled buffer of ZADUZI_TEXT_SIZE (100)
 *   bytes and must be NUL-terminated inside it. My_init must be called exactly
 *   once per process before any join; a refused My_init does not count. Key and
 *   secret are 36 ASCII letters and digits; the callback must not be null.
 *   MY_login2join takes audio and video as 0 or 1, MY_join as one-byte booleans.
 *   The meeting number must not be empty. A refused call returns one of the
 *   non-zero ZADUZI_ERR_* codes, starts nothing and is written to the log.
 *
 * Events
 *   Events come from the engine's own thread, started by My_init and stopped and
 *   joined by MY_ExitCleanUp; once MY_ExitCleanUp has returned no callback is
 *   made again and events still pending are dropped. MY_ExitCleanUp called from
 *   inside the callback is refused (it would have to join its own thread).
 *   The callback gets three NUL-terminated texts: event code, host flag and
 *   meeting id (the meeting number given to the join). The buffers belong to the
 *   engine and are overwritten with 'X' as soon as the callback returns: copy
 *   the texts, never keep the pointers.
 *
 *   Without a script each join fires one event at once:
 *     MY_join        "101" (joined), host flag ""
 *     MY_login2join  "101" (joined), host flag "103" (this user hosts)
 *   "105" (waiting for the host) is only sent when scripted, and "102" (meeting
 *   ended) only when scripted or asked for through the control file.
 *
 * Environment
 *   QV_ENGINE_LOG      File that every call, refusal and fired event is appended
 *                      to, one line each, flushed at once. Passwords appear only
 *                      as "set" or "empty", key and secret only as "set"; other
 *                      texts are written as given (a user name may be GBK or
 *                      UTF-8), with '"', '\' and control bytes escaped.
 *                      Unset or empty: no log.
 *   QV_ENGINE_SCRIPT   Events to fire for each join instead of the default, read
 *                      at every join: items separated by commas, each
 *                        CODE[:HOSTFLAG][@DELAY_MS]
 *                      e.g. "105,101" or "105@50,101@100,102@200". DELAY_MS
 *                      (0 when absent, at most 3600000) counts from the join
 *                      call; events fire in time order, equal times in the
 *                      order written. Without ":HOSTFLAG" the flag is "103" for
 *                      "101" of MY_login2join and "" otherwise; "101:" forces
 *                      "". "end" may stand for "102". A malformed script
 *                      makes the join refused; blank means the default.
 *   QV_ENGINE_CONTROL  File the engine thread polls (every 20 ms) while it runs,
 *                      read at My_init. Each complete line appended after
 *                      My_init is one command for the current meeting:
 *                        end                         fire "102" (meeting ended)
 *                        CODE[:HOSTFLAG][@DELAY_MS]  fire that event, DELAY_MS
 *                                                    counted from reading it
 *                      Lines present when My_init runs are skipped; a file that
 *                      shrinks is read again from its start. Without a current
 *                      meeting (no join yet, or "102" already fired) a command
 *                      is logged and ignored.
 *   A new join replaces the current meeting and drops the events still pending
 *   for the previous one.
 */

#ifdef __cplusplus
extern "C" {
#else
#include <stdbool.h>
#endif

#if defined(__GNUC__)
#define ZADUZI_API __attribute__((visibility("default")))
#else
#define ZADUZI_API
#endif

#define ZADUZI_TEXT_SIZE 100

enum {
    ZADUZI_OK = 0,
    ZADUZI_ERR_STATE = 1,       /* join before My_init, second My_init, call after MY_ExitCleanUp */
    ZADUZI_ERR_TEXT = 2,        /* missing text, or no NUL within ZADUZI_TEXT_SIZE bytes */
    ZADUZI_ERR_CREDENTIALS = 3, /* key or secret not 36 ASCII letters and digits */
    ZADUZI_ERR_ARGUMENT = 4,    /* null callback, empty meeting number, audio/video not 0 or 1 */
    ZADUZI_ERR_SCRIPT = 5       /* QV_ENGINE_SCRIPT cannot be read */
};

typedef void (*ZaduziCallback)(const char* code, const char* hostFlag, const char* meetingId);

typedef int (*ZaduziInitFn)(const char* key, const char* secret, const char* webDomain,
                            ZaduziCallback callback);
typedef int (*ZaduziJoinFn)(const char* email, const char* userName, const char* meetingNumber,
                            const char* password, const char* meetingPassword, bool audio,
                            bool video);
typedef int (*ZaduziLogin2JoinFn)(const char* email, const char* userName,
                                  const char* meetingNumber, const char* loginPassword,
                                  const char* meetingPassword, int audio, int video);
typedef void (*ZaduziExitCleanUpFn)(void);

ZADUZI_API int My_init(const char* key, const char* secret, const char* webDomain,
                       ZaduziCallback callback);
ZADUZI_API int MY_join(const char* email, const char* userName, const char* meetingNumber,
                       const char* password, const char* meetingPassword, bool audio, bool video);
ZADUZI_API int MY_login2join(const char* email, const char* userName, const char* meetingNumber,
                             const char* loginPassword, const char* meetingPassword, int audio,
                             int video);
ZADUZI_API void MY_ExitCleanUp(void);

#ifdef __cplusplus
}
#endif

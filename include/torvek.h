/* torvek.h -- the engine's one entry point, for the program that calls it.
 *
 * A front end writes the control file NAMES.dat (ten records: a version text,
 * two texts and an integer it may use as it likes, then the names of the input
 * data file, the report, the plot-data file, the monitor file, the p-y curve
 * file and the pressure-profile file, one per line, at most 255 characters
 * each) in the process's current directory, writes the input data file, and
 * calls ITORVEK with the two guard values below.
 *
 * Every call is a run of its own: it starts from fresh problem data (unit
 * labels, carried values, file names and every other value of an earlier
 * call are forgotten), reads NAMES.dat again, and has closed every file when
 * it returns. Within one run, values a later problem does not give keep those
 * of the problem before, as construction stages and long-term cases expect.
 *
 * Calls are serialised inside the library: when two threads call ITORVEK at
 * the same time, the second call waits until the first has returned. (Both
 * read NAMES.dat from the one current directory of the process.)
 *
 * The engine never ends the calling process and never throws across this
 * boundary; the standard error stream receives its few messages.
 */
#ifndef TORVEK_H
#define TORVEK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The guard values agreed between front end and engine. */
#define TORVEK_GUARD_FIRST 5173
#define TORVEK_GUARD_SECOND 9281

/* What ITORVEK returns. */
enum {
  /* The run was made and its files were written in full. How each problem
   * ended (completed, not closed, allowable deflection exceeded, an input
   * error or a stop) is told by the report and the monitor file, never by
   * this value. */
  TORVEK_RUN_WRITTEN = 0,
  /* A guard value differs from the agreed one: nothing was run and no file
   * was touched. */
  TORVEK_NOT_RUN = 1,
  /* NAMES.dat is missing, has fewer than its ten records, or names a file
   * that cannot be used (a name longer than 255 characters, a blank name, a
   * control character, or the same file twice): the message on the standard
   * error stream names NAMES.dat and the record; no file was opened or
   * written. */
  TORVEK_CONTROL_FILE_ERROR = 2,
  /* A run file could not be opened, written or closed (a missing input
   * file, a full disk, a vanished folder): the message on the standard error
   * stream names the file. What the other files hold is incomplete. */
  TORVEK_FILE_ERROR = 3
};

int32_t ITORVEK(int32_t first, int32_t second);

#ifdef __cplusplus
}
#endif

#endif /* TORVEK_H */

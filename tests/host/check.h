/* The checks of the C test programs: each failed check is printed and counted; main returns
 * check_result(), 0 when every check passed. */
#ifndef WINBRIV_TEST_CHECK_H
#define WINBRIV_TEST_CHECK_H

#include <stdio.h>

static int check_failures = 0;

#define CHECK(condition)                                                                                     \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition);                          \
            ++check_failures;                                                                                \
        }                                                                                                    \
    } while (0)

static int check_result(void) {
    return check_failures == 0 ? 0 : 1;
}

#endif

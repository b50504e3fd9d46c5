/* Opens each display driver named on the command line and prints, one line
 * each, the name and why it did not open ("" when it did).  Run with no
 * display, it shows that winsys found each driver's module: an unknown one is
 * refused as unknown, a found one for want of its display. */
#include <winsys/winsys.h>

#include <stdio.h>

int main(int argc, char** argv) {
    int i;
    for (i = 1; i < argc; ++i) {
        BOOL opened = winsys_use_driver(argv[i]);
        printf("%s: %s\n", argv[i], opened ? "" : winsys_driver_error());
        winsys_use_driver("headless");
    }
    printf("winsys %s\n", winsys_version());
    return 0;
}

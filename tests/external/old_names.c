/* A host written against the names winsys had before its calls took one
 * prefix per audience: the deprecated aliases still build and run it.  Exits 0
 * when the file it wrote with them reads back. */
#include <winsys/driver.h>
#include <winsys/module.h>
#include <winsys/png.h>
#include <winsys/sim.h>

#include <stdio.h>
#include <string.h>

int main(void) {
    /* These build only through the aliases. */
    static const WsExport none[1] = {{0, 0, 0}};
    const WsModuleDescriptor* descriptor = 0;
    WsDriverInput event;
    WsimFile* file = wsim_file_open("old_names.txt");
    char text[32] = {0};
    FILE* back;
    (void)none;
    (void)descriptor;
    memset(&event, 0, sizeof event);
    event.kind = WSDRV_INPUT_MOVE;
    event.flags = WSDRV_INPUT_HAS_MODIFIERS;
    (void)event;
    wsim_reset(320, 200); /* a host of the window system, as every one is */
    if (!file || !wsim_file_printf(file, "%s %d\n", "old names", 2) || !wsim_file_commit(file)) {
        perror("old_names: the file writer under its old names");
        return 1;
    }
    back = fopen("old_names.txt", "r");
    if (!back || !fgets(text, sizeof text, back) || strcmp(text, "old names 2\n") != 0) {
        fprintf(stderr, "old_names: read back \"%s\"\n", text);
        return 1;
    }
    fclose(back);
    file = wsim_file_open("old_names.txt");
    if (!file || !wsim_file_write(file, "x", 1)) return 1;
    wsim_file_discard(file);
    printf("old_names: ok\n");
    return 0;
}

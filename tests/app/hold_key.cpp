// Another program holding a global key combination: grabs it on the root window and keeps
// it until it is killed. Arguments: the keysym and the X modifier mask (C notation, e.g.
// 0x70 0x48 for Alt+Super+P). Prints "held" once the server has granted the grab.
#include "X11Client.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "uso: hold_key <keysym> <modificadores X>\n");
        return 2;
    }
    X11Client client;
    if (!client.connected()) {
        std::fprintf(stderr, "hold_key: sem conexão com o X\n");
        return 1;
    }
    const auto keysym = quint32(std::strtoul(argv[1], nullptr, 0));
    const auto modifiers = quint16(std::strtoul(argv[2], nullptr, 0));
    if (const int status = client.grabKey(keysym, modifiers)) {
        std::fprintf(stderr, "hold_key: o servidor recusou a captura (erro %d)\n", status);
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    for (;;)
        pause();
}

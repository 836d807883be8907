// A stand-in for qvxlshelper that misbehaves as a helper reading a hostile
// book might: what it does is the name it is called by (a link to it).
//   sound   a sound answer of one sheet "Лист1" holding A1 = 7
//   crash   half an answer, then SIGSEGV
//   memory  takes 2 GB, 16 MB at a time, touching every page; the sound
//           answer when it got them all (its limit was not set)
//   time    the sound answer after 30 s
//   status  the sound answer, exit status 3
//   garbage an answer cut short
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

const char kSound[] = "qvxls 1\nsheets 1\nname 9 \xD0\x9B\xD0\xB8\xD1\x81\xD1\x82\x31\nsheet 0 1 1\n0 0 i 7\nend\n";

int sound(int status)
{
    std::fputs(kSound, stdout);
    std::fflush(stdout);
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    std::string mode = argv[0];
    mode = mode.substr(mode.rfind('/') + 1);
    if (mode == "crash") {
        std::fputs("qvxls 1\nsheets 1\n", stdout);
        std::fflush(stdout);
        std::raise(SIGSEGV);
    } else if (mode == "memory") {
        for (int i = 0; i < 128; ++i) {
            void *block = std::malloc(16 << 20);
            if (!block)
                std::abort();
            std::memset(block, i + 1, 16 << 20);
        }
        return sound(0);
    } else if (mode == "time") {
        std::this_thread::sleep_for(std::chrono::seconds(30));
        return sound(0);
    } else if (mode == "status") {
        return sound(3);
    } else if (mode == "garbage") {
        std::fputs("qvxls 1\nsheets 1\nname 9 \xD0\x9B\xD0\xB8", stdout);
        return 0;
    } else if (mode == "sound") {
        return sound(0);
    }
    return 2;
}

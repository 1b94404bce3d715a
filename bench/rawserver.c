/* The limit the benchmark measures the servers against: one thread that accepts a connection,
 * reads what the client sent, writes a fixed HTTP/1.0 answer with the bytes of one file (read
 * once at start) and closes, over and over, with nothing else in between: no log, no file
 * opened per request, no thread per connection.
 * Usage: rawserver PORT FILE */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: rawserver PORT FILE\n");
        return 2;
    }
    FILE* file = fopen(argv[2], "rb");
    if (file == NULL) {
        perror(argv[2]);
        return 1;
    }
    static char body[1 << 20];
    size_t length = fread(body, 1, sizeof body, file);
    fclose(file);
    static char answer[(1 << 20) + 256];
    int head = snprintf(answer, 256,
                        "HTTP/1.0 200 OK\r\nServer: raw\r\nContent-Type: text/html\r\n"
                        "Content-Length: %zu\r\n\r\n",
                        length);
    memcpy(answer + head, body, length);
    size_t total = (size_t)head + length;

    signal(SIGPIPE, SIG_IGN);
    int listening = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(listening, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    struct sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons((unsigned short)atoi(argv[1]));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listening, (struct sockaddr*)&address, sizeof address) != 0 ||
        listen(listening, 1024) != 0) {
        perror("bind/listen");
        return 1;
    }
    char request[4096];
    for (;;) {
        int s = accept(listening, NULL, NULL);
        if (s < 0) {
            continue;
        }
        if (read(s, request, sizeof request) > 0) {
            size_t sent = 0;
            while (sent < total) {
                ssize_t n = write(s, answer + sent, total - sent);
                if (n <= 0) {
                    break;
                }
                sent += (size_t)n;
            }
        }
        close(s);
    }
}

#!/usr/bin/env python3
"""A POP3 mailbox on 127.0.0.1 that breaks the line in the middle of a retrieval.

  pop3_breaking_server.py MAILDIR BREAK_AT

Serves the files of MAILDIR (one raw message each, in name order) to any user.
The first RETR of message number BREAK_AT sends half of the message and closes
the connection; every later one is answered whole. DELE takes effect at QUIT,
by removing the file. Prints the port, then one line per command received.
"""
import os
import socketserver
import sys

MAILDIR = sys.argv[1]
BREAK_AT = int(sys.argv[2])
broken = False


def messages():
    names = sorted(n for n in os.listdir(MAILDIR) if not n.startswith("."))
    return [(n, open(os.path.join(MAILDIR, n), "rb").read()) for n in names]


class Session(socketserver.StreamRequestHandler):
    def send(self, data):
        self.wfile.write(data)
        self.wfile.flush()

    def handle(self):
        global broken
        box = messages()
        deleted = set()
        self.send(b"+OK ready\r\n")
        for raw in self.rfile:
            line = raw.decode("latin-1").strip()
            print(line.split(" ")[0] if line.upper().startswith("PASS") else line, flush=True)
            words = line.split(" ")
            verb = words[0].upper()
            arg = int(words[1]) if len(words) > 1 and words[1].isdigit() else None
            if verb == "CAPA":
                self.send(b"+OK\r\nUSER\r\nUIDL\r\nTOP\r\n.\r\n")
            elif verb in ("USER", "PASS", "NOOP", "RSET"):
                self.send(b"+OK\r\n")
            elif verb == "STAT":
                self.send(b"+OK %d %d\r\n" % (len(box), sum(len(m) for _, m in box)))
            elif verb in ("LIST", "UIDL") and arg is None:
                rows = b"".join(b"%d %s\r\n" % (i, (str(len(m)) if verb == "LIST" else n)
                                                 .encode()) for i, (n, m) in enumerate(box, 1))
                self.send(b"+OK\r\n" + rows + b".\r\n")
            elif verb in ("LIST", "UIDL") and 1 <= arg <= len(box):
                n, m = box[arg - 1]
                self.send(b"+OK %d %s\r\n" % (arg, (str(len(m)) if verb == "LIST" else n)
                                                 .encode()))
            elif verb in ("RETR", "TOP") and arg is not None and 1 <= arg <= len(box):
                body = box[arg - 1][1].replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
                if verb == "RETR" and arg == BREAK_AT and not broken:
                    broken = True
                    self.send(b"+OK\r\n" + body[: len(body) // 2])
                    print("broken", flush=True)
                    return
                if not body.endswith(b"\r\n"):
                    body += b"\r\n"
                lines = [b"." + l if l.startswith(b".") else l for l in body.split(b"\r\n")]
                self.send(b"+OK\r\n" + b"\r\n".join(lines) + b".\r\n")
            elif verb == "DELE" and arg is not None and 1 <= arg <= len(box):
                deleted.add(box[arg - 1][0])
                self.send(b"+OK\r\n")
            elif verb == "QUIT":
                for name in deleted:
                    os.remove(os.path.join(MAILDIR, name))
                self.send(b"+OK bye\r\n")
                return
            else:
                self.send(b"-ERR not here\r\n")


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True


with Server(("127.0.0.1", 0), Session) as server:
    print(server.server_address[1], flush=True)
    server.serve_forever()

"""The FTP server of the tests: 127.0.0.1, a free port, one user with a fresh password.

Usage: ftpserver.py STATE_DIR [--tls CERT KEY] [--cut-after BYTES]. Writes user, password,
home and, once it listens, port into STATE_DIR (one value per file), then serves until it
is killed.
  --tls CERT KEY     requires explicit TLS (AUTH TLS) on the control and the data connection
  --cut-after BYTES  drops every upload's data connection once it has received BYTES, as a
                     network that fails in the middle of a transfer would
"""
import argparse
import logging
import os
import secrets

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

USER = "kestrun"
RECEIVING_FOLDER = "upload"


def write_value(state, name, value):
    # Written under a temporary name first, so a reader never sees half a value.
    path = os.path.join(state, name)
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write(value)
    os.replace(path + ".tmp", path)


class EarlyHandshakeTLS_DTPHandler(TLS_DTPHandler):
    # libcurl starts the data connection's TLS handshake as soon as it connects, before it
    # sends STOR; the module's handler would take that early client hello for a client that
    # went away and close the connection.
    def readable(self):
        if self._ssl_requested and not self._ssl_established:
            return True
        return super().readable()


def cutting(base, limit):
    class CuttingDTPHandler(base):
        def handle_read(self):
            super().handle_read()
            if self.receive and self.tot_bytes_received >= limit:
                self.file_obj.flush()
                self.close()

        # The module binds the read event to its own handle_read.
        handle_read_event = handle_read

    return CuttingDTPHandler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("state")
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--cut-after", type=int)
    args = parser.parse_args()

    state = os.path.abspath(args.state)
    home = os.path.join(state, "root")
    os.makedirs(os.path.join(home, RECEIVING_FOLDER), exist_ok=True)
    password = secrets.token_hex(8)

    # Commands are logged (the password as stars), so tests can see what a session sent.
    logging.basicConfig(level=logging.DEBUG, format="%(asctime)s %(message)s")
    authorizer = DummyAuthorizer()
    authorizer.add_user(USER, password, home, perm="elradfmwMT")
    if args.tls:
        handler = TLS_FTPHandler
        handler.certfile, handler.keyfile = args.tls
        handler.tls_control_required = True
        handler.tls_data_required = True
        dtp = EarlyHandshakeTLS_DTPHandler
    else:
        handler = FTPHandler
        dtp = DTPHandler
    if args.cut_after:
        dtp = cutting(dtp, args.cut_after)
    handler.dtp_handler = dtp
    handler.authorizer = authorizer
    server = FTPServer(("127.0.0.1", 0), handler)

    write_value(state, "user", USER)
    write_value(state, "password", password)
    write_value(state, "home", home)
    write_value(state, "port", str(server.address[1]))
    server.serve_forever()


if __name__ == "__main__":
    main()

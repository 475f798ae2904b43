"""The FTP server of the tests: 127.0.0.1, a free port, one user with a fresh password.

Usage: ftpserver.py STATE_DIR. Writes user, password, home and, once it listens, port into
STATE_DIR (one value per file), then serves until it is killed.
"""
import logging
import os
import secrets
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

USER = "kestrun"
RECEIVING_FOLDER = "upload"


def write_value(state, name, value):
    # Written under a temporary name first, so a reader never sees half a value.
    path = os.path.join(state, name)
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write(value)
    os.replace(path + ".tmp", path)


def main():
    state = os.path.abspath(sys.argv[1])
    home = os.path.join(state, "root")
    os.makedirs(os.path.join(home, RECEIVING_FOLDER), exist_ok=True)
    password = secrets.token_hex(8)

    # Commands are logged (the password as stars), so tests can see what a session sent.
    logging.basicConfig(level=logging.DEBUG, format="%(asctime)s %(message)s")
    authorizer = DummyAuthorizer()
    authorizer.add_user(USER, password, home, perm="elradfmwMT")
    handler = FTPHandler
    handler.authorizer = authorizer
    server = FTPServer(("127.0.0.1", 0), handler)

    write_value(state, "user", USER)
    write_value(state, "password", password)
    write_value(state, "home", home)
    write_value(state, "port", str(server.address[1]))
    server.serve_forever()


if __name__ == "__main__":
    main()

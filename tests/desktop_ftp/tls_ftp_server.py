# An FTP server on 127.0.0.1 that takes no command before AUTH TLS: a client
# that logs in here has used explicit TLS for the control connection. It
# declines protected data connections (PROT P), which the client then opens
# in clear, as it must for such servers.
#   tls_ftp_server.py PORT USER PASSWORD FOLDER CERT_AND_KEY_PEM
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import TLS_FTPHandler
from pyftpdlib.servers import FTPServer


class ControlOnlyTlsHandler(TLS_FTPHandler):
    def ftp_PROT(self, line):
        self.respond("536 PROT P not supported; use PROT C.")


port, user, password, folder, pem = sys.argv[1:6]
logging.basicConfig(level=logging.DEBUG)
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, folder, perm="elr")
handler = ControlOnlyTlsHandler
handler.certfile = pem
handler.authorizer = authorizer
handler.tls_control_required = True
handler.tls_data_required = False
FTPServer(("127.0.0.1", int(port)), handler).serve_forever()

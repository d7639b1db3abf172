"""An SMTP server on 127.0.0.1 for the tests: every message it takes is
written to FOLDER as N.eml, with the envelope in N.rcpt.

usage: smtp_test_server.py PORT FOLDER [--user U --password P]
                           [--tls CERT KEY] [--rcpt-delay SECONDS]
"""
import argparse
import asyncio
import os
import ssl
import warnings

from aiosmtpd.smtp import SMTP, AuthResult


class Handler:
    def __init__(self, folder, delay):
        self.folder = folder
        self.delay = delay

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.delay:
            await asyncio.sleep(self.delay)
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        n = len([f for f in os.listdir(self.folder) if f.endswith(".eml")]) + 1
        with open(os.path.join(self.folder, "%d.rcpt.tmp" % n), "w") as f:
            f.write("%s\n%s\n" % (envelope.mail_from, ",".join(envelope.rcpt_tos)))
        os.rename(os.path.join(self.folder, "%d.rcpt.tmp" % n),
                  os.path.join(self.folder, "%d.rcpt" % n))
        with open(os.path.join(self.folder, "%d.eml.tmp" % n), "wb") as f:
            f.write(envelope.original_content or envelope.content)
        os.rename(os.path.join(self.folder, "%d.eml.tmp" % n),
                  os.path.join(self.folder, "%d.eml" % n))
        return "250 Message accepted for delivery"


def main():
    # The plain logins are the tests' own choice.
    warnings.filterwarnings("ignore")
    parser = argparse.ArgumentParser()
    parser.add_argument("port", type=int)
    parser.add_argument("folder")
    parser.add_argument("--user")
    parser.add_argument("--password")
    parser.add_argument("--tls", nargs=2)
    parser.add_argument("--rcpt-delay", type=float, default=0)
    args = parser.parse_args()

    context = None
    if args.tls:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.tls[0], args.tls[1])

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (auth_data.login.decode() == args.user and
              auth_data.password.decode() == args.password)
        return AuthResult(success=ok)

    handler = Handler(args.folder, args.rcpt_delay)

    def factory():
        kwargs = dict(hostname="localhost", tls_context=context,
                      require_starttls=context is not None)
        if args.user:
            kwargs.update(authenticator=authenticator, auth_required=True,
                          auth_require_tls=context is not None)
        return SMTP(handler, **kwargs)

    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(
        loop.create_server(factory, host="127.0.0.1", port=args.port))
    try:
        loop.run_forever()
    finally:
        server.close()


if __name__ == "__main__":
    main()

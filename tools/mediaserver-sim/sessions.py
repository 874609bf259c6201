"""Sessions of the simulated server: opened by POST, renewed by keep-alive."""

import time
import uuid


class Session:
    def __init__(self, user, session_id=None):
        self.id = session_id or "{%s}" % uuid.uuid4()
        self.user = user
        self.created = time.time()
        self.renewed = self.created


class SessionTable:
    def __init__(self, timeout):
        self.timeout = timeout
        self._sessions = {}
        self.on_expire = []

    def open(self, user, session_id=None):
        session = Session(user, session_id)
        self._sessions[session.id] = session
        return session

    def find(self, session_id):
        """The living session with that id, or None; an expired one ends here."""
        session = self._sessions.get(session_id or "")
        if session and time.time() - session.renewed > self.timeout:
            self.expire(session.id)
            return None
        return session

    def renew(self, session):
        session.renewed = time.time()

    def expire(self, session_id):
        session = self._sessions.pop(session_id, None)
        if session:
            for callback in self.on_expire:
                callback(session)

    def sweep(self):
        now = time.time()
        for sid in [s.id for s in self._sessions.values() if now - s.renewed > self.timeout]:
            self.expire(sid)

    def expire_all(self):
        for sid in list(self._sessions):
            self.expire(sid)

    def count(self):
        self.sweep()
        return len(self._sessions)

    def describe(self):
        self.sweep()
        return [{"id": s.id, "user": s.user, "created": s.created, "renewed": s.renewed}
                for s in self._sessions.values()]

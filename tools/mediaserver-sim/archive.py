"""Placeholder, filled in next."""

from simcore import Extra


def install(sim):
    sim.extras.append(Extra())

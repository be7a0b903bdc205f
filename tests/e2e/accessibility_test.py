"""What a screen reader is told of the dialog: GTK's accessibility tree of the real dialog on a
display holds a spin button named for what it does, where the drawn arrows are, push buttons
named for what the two picture-only buttons do, with their tooltips as descriptions, beside the
native controls' own nodes (push buttons, check boxes, radio buttons, the list)."""

import argparse

from x_session import Failure, Session, log, main


def test():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tree-helper", required=True,
                        help="program that prints the dialog's accessibility tree")
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()

    with Session("accessibility", args.artifacts, args.keep) as s:
        # What it prints is the test; a sanitizer's report of the helper's own exit is not.
        tree = s.x([args.tree_helper], check=False, timeout=60)
        (s.artifacts / "accessibility.tree.txt").write_text(tree)
        described = [tuple(line.strip().split("|", 2)) for line in tree.splitlines()]
        nodes = [(role, name) for role, name, _ in described]
        log(f"{len(nodes)} accessible nodes")
        spins = [name for role, name in nodes if role == "spin button"]
        if spins != ["Move the selected game up or down"]:
            raise Failure(f"spin buttons in the accessibility tree: {spins}, expected one, "
                          "named for moving the selected game")
        # The native controls keep their nodes: the tree is the dialog's, not a stand-in.
        for role, name in [("push button", "Save ..."), ("check box", "Remember list"),
                           ("radio button", "SMS2"), ("push button", "sort"),
                           ("push button", "Add games"),
                           ("push button", "Remove the selected game")]:
            if (role, name) not in nodes:
                raise Failure(f"no {role} named {name!r} in the accessibility tree")
        # GTK makes a tooltip the description of a widget that has none of its own.
        for name in ["Add games", "Remove the selected game"]:
            if ("push button", name, name) not in described:
                raise Failure(f"the button {name!r} has no tooltip saying so")


if __name__ == "__main__":
    main(test)

"""Long random scripts and their transcripts, for the cases whose output
crosses many output buffer boundaries (tens of 4 KiB blocks, lines of many
lengths) before the script error that ends them.

This is one of four models of the programs' output, each kept for what the
others cannot do. This one writes byte-exact transcripts at configure time,
with nothing built and the formats read from lines.tsv, so that the cases
exist as files that any wrapper and stream set-up can run. fuzz/script_model.cpp
interprets arbitrary bytes in-process, as the fuzz targets' oracle;
bench/script_gen.cpp writes scripts of millions of commands at benchmark time
and predicts only their line counts; tests/reliability/scale.sh writes
million-item scripts whose every line follows from its position, checked as
a stream. Being written apart, each also checks the programs independently of
the others."""

from case_lines import CLEAR, POP_EMPTY, POP_NULL, I, P, T, size


class LongRng:
    """A small linear congruential generator, the same on every Python."""

    def __init__(self, seed):
        self.state = seed

    def below(self, bound):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) % 2**64
        return (self.state >> 33) % bound


def long_item(rng, kind):
    """An operand as the script writes it, and the item as the model keeps
    it: words of 1 to 12 letters and now and then a full one; keys and
    values of every width, a few negative."""
    def word():
        if rng.below(40) == 0:
            return bytes(97 + rng.below(26) for _ in range(128))
        return bytes(97 + rng.below(26) for _ in range(1 + rng.below(12)))

    def number():
        value = rng.below(10 ** (1 + rng.below(10)))
        return -value if rng.below(10) == 0 else value

    if kind == "text":
        item = word()
        return item, item
    if kind == "pair":
        item = (number(), word())
        return b"%d %s" % item, item
    value = number()
    return b"%d" % value, value


def long_script(program, kind, seed):
    """3,000 random commands for `program`, whose items are of `kind` (text,
    pair or int), and the transcript they give: (script, output)."""
    lines = {"text": T, "pair": P, "int": I}[kind]
    refuses_negative = program == "int_driver"
    empty_pop = POP_EMPTY if refuses_negative else POP_NULL

    rng = LongRng(seed)
    queue = []
    script = []
    out = []
    for _ in range(3000):
        draw = rng.below(100)
        if draw < 45 and len(queue) < 24:
            text, item = long_item(rng, kind)
            insert = draw >= 30
            script.append((b"i " if insert else b"a ") + text + b"\n")
            accepted = not (refuses_negative and item < 0)
            args = item if kind == "pair" else (item,)
            out.append((lines.insert if insert else lines.push)(*args, 1 if accepted else 0))
            if accepted:
                place = len(queue)
                if insert:
                    place = next((index for index, queued in enumerate(queue)
                                  if not queued > item), len(queue))
                queue.insert(place, item)
        elif draw < 70:
            script.append(b"g\n")
            if queue:
                item = queue.pop(0)
                out.append(lines.pop(*(item if kind == "pair" else (item,))))
            else:
                out.append(empty_pop)
        elif draw < 85:
            script.append(b"s\n")
            out.append(size(len(queue)))
        elif draw < 92:
            script.append(b"p\n")
            out.append(lines.items(*queue))
        elif draw < 99:
            if queue and rng.below(2) == 0:
                item = queue[rng.below(len(queue))]
                text = b"%d %s" % item if kind == "pair" else (
                    item if kind == "text" else b"%d" % item)
            else:
                text, item = long_item(rng, kind)
            script.append(b"r " + text + b"\n")
            removed = item in queue
            queue = [queued for queued in queue if queued != item]
            out.append(lines.erase(*(item if kind == "pair" else (item,)), 1 if removed else 0))
        else:
            script.append(b"c\n")
            out.append(CLEAR)
            queue = []
    return b"".join(script), b"".join(out)

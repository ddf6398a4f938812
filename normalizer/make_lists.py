#!/usr/bin/env python3
"""Derives the normalizer's word list and tail list from a Russian hunspell dictionary.

The ending rules of the normalizer cut some words too deep: 'АВАРИЙ' would lose ИЙ and
become 'АВАР' while 'АВАРИЯ', 'АВАРИЕЙ' and the other forms of its lemma become 'АВАРИ'.
The word list and the tail list hold back such cuts. This script finds them in the word
forms of Debian's hunspell-ru dictionary (package hunspell-ru, files ru_RU.dic and
ru_RU.aff, UTF-8), where every dictionary entry with its suffix rules is one lemma with
its forms:

  1. Expand every entry with its suffix rules; upper-case every form and write Ё as Е
     (the normalizer takes no Ё). Forms with other characters are left out.
  2. Hold out one lemma in ten (the CRC-32 of the entry's word, modulo 10, is 0): it
     takes no part in the choices below, so that a benchmark can measure on it apart.
  3. Cut every form by the rules alone. The stem that most forms of a lemma get (on a
     tie, the longest) is the lemma's target; a form whose stem is shorter than the
     target was cut too deep.
  4. Tails: a tail (3 to 10 letters ending in ИЙ, ИЕ, ЕЕ or ЕМУ) makes every word that
     ends in it keep the vowel of its ending. Greedily take the tail that puts right the
     most forms minus those it would put wrong, among forms no chosen tail covers yet,
     while that gain stays above zero, up to the size limit. The eight ЕВ tails are fixed.
  5. Words: a form in the word list keeps more of its ending. Take the forms that the
     list alone would put right (and that put right more occurrences than they put
     wrong), first those of the lemmas that they complete with the fewest entries, up to
     the size limit.
  6. Always include the entries named in NAMED_WORDS and NAMED_TAILS, never take an
     entry that would change a result of EXPECTED_CUTS, and check those results at the end.

Writes, into the output folder, words.1251.txt, words.866.txt, tails.1251.txt and
tails.866.txt: one entry a line, sorted by bytes, the two code pages from the same list.
With --forms FILE it also writes the lemmas for benchmarks, one a line in UTF-8:
"H" (held out) or "T" (used), a tab, "verb" or "other", a tab, and the lemma's forms
separated by blanks. A verb is an entry ending in ТЬ, ТИ or ЧЬ (with СЯ or СЬ) whose forms
hold a past tense in Л, ЛА, ЛСЯ or ЛАСЬ.

    python3 make_lists.py [--dictionary /usr/share/hunspell/ru_RU] [--output lists]
                          [--forms FILE [--forms-only]]

docs/normalizer-lists.md tells how to regenerate the committed lists and what they hold.
"""

import argparse
import collections
import heapq
import os
import re
import sys
import zlib

# The ending groups: name, the least length they need, their endings. Mirrors
# ending_normalizer.cpp, whose comments give the cuts.
GROUPS = [
    ("4a", 5, "ЬЕГО ЬЯМИ ЬЕМУ ЬИМИ"),
    ("3a", 4, "ЫМИ УМЯ ЬМЯ ЬЕЙ ЬЯХ ЬЯМ ЬИМ"),
    ("3b", 4, "ОГО АМИ ЕГО ЯМИ ИМИ ОМУ ЕМЯ ЕМУ ЕМИ"),
    ("3c", 4, "ЬЕВ ЬЕМ ЬИХ"),
    ("2a", 3, "ЬЮ ЬЕ ЬЯ ЬИ ЮЮ"),
    ("2b", 3, "ИЕ ОЙ ЫЕ ИЙ АЯ ЕЙ ОЕ ЫЙ ЕЕ УЮ ЯЯ ОЮ ЕЮ"),
    ("2c", 3, "ЫХ ОВ ОМ ИХ ЕМ АХ ЫМ ЯХ ИМ АМ ЯМ УХ ЕВ ЕХ УМ"),
    ("1", 3, "И Я Е А Й О Ы Ь Ю У"),
]
GROUPS = [(name, least, endings.split()) for name, least, endings in GROUPS]
TAIL_ENDINGS = ("ИЙ", "ИЕ", "ЕЕ", "ЕМУ")
EV_TAILS = ["ДЕВ", "ЛЕВ", "НЕВ", "ПЕВ", "РЕВ", "СЕВ", "ТЕВ", "ШЕВ"]
LETTERS = "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
MIN_LENGTH = 3  # the normalizer of code page 866 takes words from 3 letters
WORD_LIMIT = 1986
TAIL_LIMIT = 519
FIRST_WORD, LAST_WORD = "АБУЛИЙ", "ЯЧЕЮ"
FIRST_TAIL, LAST_TAIL = "АВАНИЙ", "ЯТИЙ"

NAMED_WORDS = ["АВАРИЙ", "АБУЛИЙ", "ДОРОГО", "АГАМИ", "ТАНТЬЕМУ", "ГУРЬЕВ", "ЮРЬЕВ", "КРАСНОЗЕМ",
               "ЗЛОДЕЮ", "ПАПАЙ", "ПИРАЙ", "АЛЛИЛУЙ", "ЯЧЕЮ", "ДОМ"]
NAMED_TAILS = ["АВАНИЙ", "АНИЕ", "ЗДАНИЙ", "ГЕНИЙ", "ПЕНИЕ", "БАТАРЕЕ", "СХЕМУ", "ТЕМУ", "ШЛЕМУ",
               "ЯТИЙ"] + EV_TAILS
# Results (with the least length 3) that the lists must keep.
EXPECTED_CUTS = {
    "КНИГАМИ": 3, "КНИГА": 1, "АВАРИЙ": 1, "ЛИНИЕЙ": 2, "ЗДАНИЙ": 1, "ЗНАНИЕ": 1, "СИНЕЕ": 2,
    "СХЕМУ": 1, "ОДНОМУ": 3, "ДОРОГО": 1, "КРАСНОГО": 3, "ГУРЬЕВ": 0, "ТАНТЬЕМУ": 1,
    "ПАПАЙ": 0, "ЧАЙ": 1, "УЧИТЬСЯ": 3, "СТОЛ": 0, "ДОМ": 0, "КТО-ТО": 1,
}


# ---------------------------------------------------------------------------------------
# The rules, as the library applies them.

class Decision:
    """How the rules treat a word: the letters of a reflexive СЯ, the deciding group and
    ending, and the word without СЯ (the form the lists are searched for)."""
    __slots__ = ("reflexive", "group", "ending", "base")

    def __init__(self, word):
        self.reflexive = 0
        if word.endswith("СЯ"):
            self.reflexive, word = 2, word[:-2]
        self.base, self.group, self.ending = word, None, None
        for name, least, endings in GROUPS:
            if len(word) < least:
                continue
            for ending in endings:
                if word.endswith(ending):
                    self.group, self.ending = name, ending
                    return


def cut(decision, in_words, has_tail):
    """Letters to cut, given whether the word is in the word list and has a tail."""
    group, ending = decision.group, decision.ending
    if group is None:
        extra = 0
    elif group == "4a":
        extra = 1 if ending == "ЬЕМУ" and in_words else 4
    elif group == "3a":
        extra = 3
    elif group == "3b":
        extra = 1 if in_words or (ending == "ЕМУ" and has_tail) else 3
    elif group == "3c":
        extra = 0 if in_words else 3
    elif group == "2a":
        extra = 2
    elif group == "2b":
        extra = 1 if in_words or (ending in ("ИЕ", "ИЙ", "ЕЕ") and has_tail) else 2
    elif group == "2c":
        extra = 0 if in_words and (ending != "ЕВ" or has_tail) else 2
    else:
        extra = 0 if ending == "Й" and in_words else 1
    return decision.reflexive + extra


def has_tail(word, tails):
    return any(word[-length:] in tails for length in range(10, 2, -1) if length <= len(word))


def normalized_cut(word, words, tails):
    if len(word) < MIN_LENGTH or any(c not in LETTERS and c != "-" for c in word):
        return 0
    decision = Decision(word)
    return cut(decision, decision.base in words, has_tail(decision.base, tails))


# ---------------------------------------------------------------------------------------
# The dictionary.

def condition_regex(condition):
    return re.compile("" if condition == "." else "(?:%s)$" % condition)


def read_affixes(path):
    rules = collections.defaultdict(list)
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 5 and parts[0] == "SFX":
                flag, strip, add, condition = parts[1], parts[2], parts[3], parts[4]
                strip = "" if strip == "0" else strip
                add = "" if add == "0" else add
                rules[flag].append((strip, add, condition_regex(condition)))
            elif parts and parts[0] == "PFX":
                sys.exit("prefix rules are not expected in " + path)
    return rules


def read_lemmas(dictionary):
    """(entry word, set of forms) for every dictionary entry, forms upper-cased with Ё as Е."""
    rules = read_affixes(dictionary + ".aff")
    lemmas = []
    with open(dictionary + ".dic", encoding="utf-8") as f:
        next(f)  # the entry count
        for line in f:
            entry = line.strip()
            if not entry:
                continue
            word, _, flags = entry.partition("/")
            forms = {word}
            for flag in flags:
                for strip, add, condition in rules.get(flag, ()):
                    if word.endswith(strip) and condition.search(word):
                        forms.add(word[:len(word) - len(strip)] + add)
            forms = {form.upper().replace("Ё", "Е") for form in forms}
            forms = {form for form in forms if form and all(c in LETTERS for c in form)}
            if forms:
                lemmas.append((word, forms))
    return lemmas


def is_verb(word, forms):
    return (re.search("(ть|ти|чь)(ся|сь)?$", word.lower()) is not None
            and any(f.endswith(("Л", "ЛА", "ЛСЯ", "ЛАСЬ")) for f in forms))


def held_out(word):
    return zlib.crc32(word.encode("utf-8")) % 10 == 0


# ---------------------------------------------------------------------------------------
# Choosing the entries.

def target_stem(stems):
    counts = collections.Counter(stems)
    return max(counts, key=lambda stem: (counts[stem], len(stem), stem))


def collect_occurrences(lemmas):
    """(form, decision, target length, lemma number) for each form of each lemma that a
    shorter cut could bring to its lemma's target, and the number of forms of each lemma."""
    occurrences, form_counts = [], []
    decisions = {}
    for _, forms in lemmas:
        forms = sorted(f for f in forms if len(f) >= MIN_LENGTH)
        if not forms:
            continue
        for form in forms:
            if form not in decisions:
                decisions[form] = Decision(form)
        stems = [form[:len(form) - cut(decisions[form], False, False)] for form in forms]
        target = target_stem(stems)
        occurrences.extend((form, decisions[form], len(target), len(form_counts))
                           for form in forms if form.startswith(target))
        form_counts.append(len(forms))
    return occurrences, form_counts


def right(occurrence, in_words, tail):
    form, decision, target, _ = occurrence
    return len(form) - cut(decision, in_words, tail) == target


def choose_tails(occurrences, protected):
    """Greedy choice of the tails, by the forms they put right less those they put wrong."""
    candidates = collections.defaultdict(list)  # tail -> occurrences it would change
    for number, occurrence in enumerate(occurrences):
        decision = occurrence[1]
        base = decision.base
        if not ((decision.group == "2b" and decision.ending in ("ИЕ", "ИЙ", "ЕЕ"))
                or (decision.group == "3b" and decision.ending == "ЕМУ")):
            continue
        gain = int(right(occurrence, False, True)) - int(right(occurrence, False, False))
        if gain == 0:
            continue
        for length in range(3, min(10, len(base)) + 1):
            tail = base[-length:]
            if tail.endswith(TAIL_ENDINGS) and FIRST_TAIL <= tail <= LAST_TAIL and tail not in protected:
                candidates[tail].append((number, gain))

    covered = set()
    chosen = []
    for tail in NAMED_TAILS:
        for number, _ in candidates.get(tail, ()):
            covered.add(number)

    def gain_of(tail):
        return sum(g for number, g in candidates[tail] if number not in covered)

    heap = [(-gain_of(tail), len(tail), tail) for tail in candidates if tail not in NAMED_TAILS]
    heapq.heapify(heap)
    while heap and len(chosen) + len(NAMED_TAILS) < TAIL_LIMIT:
        stale_gain, length, tail = heapq.heappop(heap)
        gain = gain_of(tail)
        if gain != -stale_gain:
            if gain > 0:
                heapq.heappush(heap, (-gain, length, tail))
            continue
        if gain <= 0:
            break
        chosen.append(tail)
        covered.update(number for number, _ in candidates[tail])
    tails = set(chosen) | set(NAMED_TAILS)
    # A tail that ends in another chosen tail adds nothing.
    return {t for t in tails if t in NAMED_TAILS or not any(t[-k:] in tails for k in range(3, len(t)))}


def choose_words(occurrences, form_counts, tails, protected):
    """The forms that the word list alone puts right, by how cheaply they complete lemmas."""
    tail_of = {}
    net = collections.Counter()  # form -> occurrences put right less those put wrong
    fixes = collections.defaultdict(list)  # lemma -> forms that need an entry
    wrong_left = collections.Counter()  # lemma -> forms that no entry can put right
    for occurrence in occurrences:
        form, decision, _, lemma = occurrence
        base = decision.base
        if base not in tail_of:
            tail_of[base] = has_tail(base, tails)
        tail = tail_of[base]
        now, listed = right(occurrence, False, tail), right(occurrence, True, tail)
        net[base] += int(listed) - int(now)
        if not now:
            if listed:
                fixes[lemma].append(base)
            else:
                wrong_left[lemma] += 1

    def usable(base):
        return (net[base] > 0 and base not in protected and 3 <= len(base) <= 17
                and FIRST_WORD <= base <= LAST_WORD)

    ranked = []
    for lemma, bases in fixes.items():
        bases = sorted(set(bases))
        if all(usable(b) for b in bases):
            complete = wrong_left[lemma] == 0
            ranked.append((not complete, len(bases), -form_counts[lemma], bases))
    ranked.sort()
    words = set(NAMED_WORDS)
    for _, _, _, bases in ranked:
        if len(words | set(bases)) <= WORD_LIMIT:
            words.update(bases)
    # Then forms that put right one form of a lemma that stays split, the most first.
    for base in sorted((b for b in net if usable(b) and b not in words), key=lambda b: (-net[b], b)):
        if len(words) >= WORD_LIMIT:
            break
        words.add(base)
    return words


def check(words, tails):
    failures = [(w, normalized_cut(w, words, tails), e) for w, e in EXPECTED_CUTS.items()
                if normalized_cut(w, words, tails) != e]
    for word, got, expected in failures:
        print("%s: %d, expected %d" % (word, got, expected), file=sys.stderr)
    for word in words:
        assert 3 <= len(word) <= 17 and all(c in LETTERS for c in word), word
        assert any(word.endswith(e) for _, _, endings in GROUPS for e in endings), word
    for tail in tails:
        assert 3 <= len(tail) <= 10 and tail.endswith(TAIL_ENDINGS + ("ЕВ",)), tail
    assert sorted(t for t in tails if t.endswith("ЕВ")) == sorted(EV_TAILS)
    if failures:
        sys.exit("the lists change results that must stay")


def write_list(entries, folder, name):
    for page in ("1251", "866"):
        with open(os.path.join(folder, "%s.%s.txt" % (name, page)), "wb") as f:
            encoded = sorted(entry.encode("cp" + page) for entry in entries)
            f.write(b"".join(entry + b"\n" for entry in encoded))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dictionary", default="/usr/share/hunspell/ru_RU",
                        help="path of the .dic and .aff files without extension")
    parser.add_argument("--output", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "lists"))
    parser.add_argument("--forms", help="also write the lemmas with their forms to this file")
    parser.add_argument("--forms-only", action="store_true", help="write only the --forms file")
    arguments = parser.parse_args()

    lemmas = read_lemmas(arguments.dictionary)
    if arguments.forms:
        with open(arguments.forms, "w", encoding="utf-8") as f:
            for word, forms in lemmas:
                f.write("%s\t%s\t%s\n" % ("H" if held_out(word) else "T", "verb" if is_verb(word, forms) else "other",
                                           " ".join(sorted(forms))))
    if arguments.forms_only:
        return

    training = [(word, forms) for word, forms in lemmas if not held_out(word)]
    occurrences, form_counts = collect_occurrences(training)
    protected = set(EXPECTED_CUTS)
    protected_tails = {w[-k:] for w in protected for k in range(3, len(w) + 1)} - set(NAMED_TAILS)
    tails = choose_tails(occurrences, protected_tails)
    words = choose_words(occurrences, form_counts, tails, protected - set(NAMED_WORDS))
    check(words, tails)
    os.makedirs(arguments.output, exist_ok=True)
    write_list(words, arguments.output, "words")
    write_list(tails, arguments.output, "tails")
    by_ending = collections.Counter(t[-3:] if t.endswith("ЕМУ") else t[-2:] for t in tails)
    print("%d lemmas (%d held out): %d words, %d tails (%s)" % (
        len(lemmas), len(lemmas) - len(training), len(words), len(tails),
        ", ".join("%s %d" % pair for pair in sorted(by_ending.items()))), file=sys.stderr)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the little classification of the classification tests in each form it comes in.

    make_fixtures.py DIR

DIR receives classification.ttl (SKOS in Turtle), classification.rdf (SKOS in RDF/XML),
classification.mrk (MARC 21 classification records in yaz-marcdump's line form),
classification.mrc (the same in ISO 2709, made by 'yaz-marcdump -i line -o marc') and
classification.xml (MARCXML). All five describe one classification: 31 classes over four
levels below the root, with see references both ways and one way, a scope note, labels
in Russian and English (one class only in English), and what the import must report: a
concept without a notation, a notation given twice, a notation longer than 28
characters, a cycle (94 and 941 each broader than the other), a reference to a notation
that does not exist (999) and a note with characters that code page 866 lacks.

DIR also receives the classifications as they come from publishers, each a small file of
one shape (SHAPES below says which), and flat.ttl: 2,000 classes with notations and
German labels only, every one a top concept, no broader or narrower link, relative IRIs
against @base; its hierarchy lives in the notations alone (15.66 under 15).
"""
import subprocess
import sys
from xml.sax.saxutils import escape

BASE = "http://example.org/cls/"
# notation, broader, Russian label, English label
CLASSES = [
    ("0", None, "Общий отдел", "Generalities"),
    ("00", "0", "Основы науки и культуры", "Prolegomena"),
    ("001", "00", "Наука и знание", "Science and knowledge"),
    ("001.8", "001", "Методология науки", "Methodology"),
    ("004", "00", "Информатика", "Computer science"),
    ("004.4", "004", "Программное обеспечение", "Software"),
    ("004.5", "004", "Интерфейсы пользователя", "User interfaces"),
    ("01", "0", "Библиография", "Bibliography"),
    ("02", "0", "Библиотечное дело", "Librarianship"),
    ("5", None, "Математика. Естественные науки", "Mathematics. Natural sciences"),
    ("51", "5", "Математика", "Mathematics"),
    ("510", "51", "Основы математики", "Foundations of mathematics"),
    ("511", "51", "Теория чисел", "Number theory"),
    ("512", "51", "Алгебра", "Algebra"),
    ("53", "5", "Физика", "Physics"),
    ("531", "53", "Механика", "Mechanics"),
    ("535", "53", "Оптика", "Optics"),
    ("54", "5", "Химия", "Chemistry"),
    ("6", None, "Прикладные науки. Техника", "Applied sciences. Technology"),
    ("62", "6", "Инженерное дело. Техника в целом", "Engineering"),
    ("621", "62", "Машиностроение", "Mechanical engineering"),
    ("622", "62", None, "Mining"),
    ("68", "6", "Различные отрасли промышленности", "Various industries"),
    ("681", "68", "Точная механика", "Precision mechanics"),
    ("681.3", "681", "Вычислительные машины", "Computers"),
    ("9", None, "География. История", "Geography. History"),
    ("91", "9", "География", "Geography"),
    ("93", "9", "История", "History"),
    ("930", "93", "Историческая наука", "Historiography"),
    ("94", "941", "Всеобщая история", "General history"),
    ("941", "94", "История отдельных стран", "History of countries"),
]
NOTES = {"02": "включая «библиотековедение», архивы и musée"}
RELATED = [("004", "681.3"), ("681.3", "004"), ("531", "62"), ("930", "999")]
# Concepts that the import leaves out: (key, notation, broader, Russian, English)
LEFT_OUT = [
    ("misc", None, "9", "Разное", "Miscellanea"),
    ("optics2", "535", "53", "Оптика (второй раз)", "Optics again"),
    ("long", "53" + ".0" * 14, "53", "Слишком длинный индекс", "Too long a notation"),
]
TITLE = ("Учебная классификация", "Teaching classification")


def key(notation):
    return "n" + notation.replace(".", "_")


def concepts():
    """(key, notation, broader, ru, en) of every concept, the left out ones last."""
    return [(key(n), n, b, ru, en) for n, b, ru, en in CLASSES] + LEFT_OUT


def turtle():
    out = ["@prefix skos: <http://www.w3.org/2004/02/skos/core#> .",
           "@prefix ex: <%s> ." % BASE, "",
           "ex:scheme a skos:ConceptScheme ;",
           '    skos:prefLabel "%s"@ru, "%s"@en ;' % TITLE,
           "    skos:hasTopConcept " + ", ".join("ex:" + key(n) for n, b, _, _ in CLASSES if b is None) + " .", ""]
    # The hierarchy under 5 through skos:narrower of the superior, all else through skos:broader.
    by_narrower = lambda b, k: b is not None and b.startswith("5") and k in kept
    kept = {key(n) for n, _, _, _ in CLASSES}
    children = {}
    for k, n, b, _, _ in concepts():
        if by_narrower(b, k):
            children.setdefault(b, []).append(k)
    for k, n, b, ru, en in concepts():
        lines = ["ex:%s a skos:Concept" % k]
        if n:
            lines.append('skos:notation "%s"' % n)
        labels = (['"%s"@ru' % ru] if ru else []) + ['"%s"@en' % en]
        lines.append("skos:prefLabel " + ", ".join(labels))
        if n in NOTES:
            lines.append('skos:scopeNote "%s"@ru' % NOTES[n])
        if b and not by_narrower(b, k):
            lines.append("skos:broader ex:" + key(b))
        if n in children:
            lines.append("skos:narrower " + ", ".join("ex:" + c for c in children[n]))
        for a, target in RELATED:
            if a == n:
                lines.append("skos:related ex:" + key(target))
        out.append(" ;\n    ".join(lines) + " .")
    return "\n".join(out) + "\n"


def rdfxml():
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"',
           '         xmlns:skos="http://www.w3.org/2004/02/skos/core#">',
           '  <skos:ConceptScheme rdf:about="%sscheme">' % BASE,
           '    <skos:prefLabel xml:lang="ru">%s</skos:prefLabel>' % TITLE[0],
           '    <skos:prefLabel xml:lang="en">%s</skos:prefLabel>' % TITLE[1],
           '  </skos:ConceptScheme>']
    for k, n, b, ru, en in concepts():
        out.append('  <skos:Concept rdf:about="%s%s">' % (BASE, k))
        if n:
            out.append("    <skos:notation>%s</skos:notation>" % escape(n))
        if ru:
            out.append('    <skos:prefLabel xml:lang="ru">%s</skos:prefLabel>' % escape(ru))
        out.append('    <skos:prefLabel xml:lang="en">%s</skos:prefLabel>' % escape(en))
        if n in NOTES:
            out.append('    <skos:scopeNote xml:lang="ru">%s</skos:scopeNote>' % escape(NOTES[n]))
        if b:
            out.append('    <skos:broader rdf:resource="%s%s"/>' % (BASE, key(b)))
        else:
            out.append('    <skos:topConceptOf rdf:resource="%sscheme"/>' % BASE)
        for a, target in RELATED:
            if a == n:
                out.append('    <skos:related rdf:resource="%s%s"/>' % (BASE, key(target)))
        out.append("  </skos:Concept>")
    out.append("</rdf:RDF>")
    return "\n".join(out) + "\n"


def marc_records():
    """Each record as (control fields, data fields), a data field (tag, [(code, text)])."""
    records = []
    for number, (k, n, b, ru, en) in enumerate(concepts(), 1):
        heading = ([("a", n)] if n else []) + [("j", ru or en)] + ([("e", b)] if b else [])
        fields = [("153", heading)]
        for a, target in RELATED:
            if a == n:
                fields.append(("253", [("a", target)]))
        if n in NOTES:
            fields.append(("680", [("i", NOTES[n])]))
        records.append(([("001", "cls%03d" % number)], fields))
    return records


LEADER = "00000nw  a2200000n  4500"


def marc_lines():
    out = []
    for control, fields in marc_records():
        out.append(LEADER)
        out += ["%s %s" % c for c in control]
        out += ["%s    %s" % (tag, " ".join("$%s %s" % s for s in subfields)) for tag, subfields in fields]
        out.append("")
    return "\n".join(out) + "\n"


def marcxml():
    out = ['<?xml version="1.0" encoding="UTF-8"?>', '<collection xmlns="http://www.loc.gov/MARC21/slim">']
    for control, fields in marc_records():
        out.append("  <record>")
        out.append("    <leader>%s</leader>" % LEADER)
        out += ['    <controlfield tag="%s">%s</controlfield>' % c for c in control]
        for tag, subfields in fields:
            out.append('    <datafield tag="%s" ind1=" " ind2=" ">' % tag)
            out += ['      <subfield code="%s">%s</subfield>' % (c, escape(t)) for c, t in subfields]
            out.append("    </datafield>")
        out.append("  </record>")
    out.append("</collection>")
    return "\n".join(out) + "\n"


PREFIXES = ("@prefix skos: <http://www.w3.org/2004/02/skos/core#> .\n"
            "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n")

# file name: Turtle after the prefixes
SHAPES = {
    # Top concepts that have a broader class too: the broader class wins.
    "top_and_broader.ttl": """<http://example.org/s> a skos:ConceptScheme ; skos:hasTopConcept <http://example.org/a>, <http://example.org/b> .
<http://example.org/a> skos:notation "1" ; skos:prefLabel "Один"@ru .
<http://example.org/b> skos:notation "1a" ; skos:prefLabel "Один а"@ru ; skos:broader <http://example.org/a> .
<http://example.org/c> skos:notation "1b" ; skos:prefLabel "Один б"@ru ; skos:topConceptOf <http://example.org/s> ;
    skos:broader <http://example.org/a> .
""",
    # Concepts that are blank nodes, linked by nesting and by labels of their own.
    "blank_nodes.ttl": """[] a skos:Concept ; skos:notation "2" ; skos:prefLabel "Два"@ru ;
    skos:narrower [ a skos:Concept ; skos:notation "2.1" ; skos:prefLabel "Два один"@ru ] ,
                  _:b2 .
_:b2 skos:notation "2.2" ; skos:prefLabel "Два два"@ru .
""",
    # Notations typed as UDC notations: their boundaries are UDC's (538.9 under 53 when 538
    # is absent, 94(470) under 94); an untyped notation with a point is cut there only.
    "udc_typed.ttl": """@prefix udc: <http://example.org/udc/> .
<n5> skos:notation "5"^^udc:UDCNotation ; skos:prefLabel "Естествознание"@ru .
<n53> skos:notation "53"^^udc:UDCNotation ; skos:prefLabel "Физика"@ru .
<n5389> skos:notation "538.9"^^udc:UDCNotation ; skos:prefLabel "Физика конденсированного состояния"@ru .
<n94> skos:notation "94"^^udc:UDCNotation ; skos:prefLabel "История"@ru .
<n94470> skos:notation "94(470)"^^udc:UDCNotation ; skos:prefLabel "История России"@ru .
<n94470x> skos:notation "94(470)\\"19\\""^^udc:UDCNotation ; skos:prefLabel "История России XX века"@ru .
<p1> skos:notation "7"^^xsd:string ; skos:prefLabel "Семь"@ru .
<p2> skos:notation "71.5" ; skos:prefLabel "Семьдесят один и пять"@ru .
""",
    # Labels with language subtags, and one class with an English label only.
    "subtags.ttl": """@base <http://example.org/subtags/> .
<a> skos:notation "3" ; skos:prefLabel "Drei"@de-DE, "Three"@en .
<b> skos:notation "3.1" ; skos:prefLabel "Drei eins"@DE-at ; skos:broader <a> .
<c> skos:notation "3.2" ; skos:prefLabel "Three two"@en ; skos:broader <a> .
""",
    # Collections: one with a notation is a class whose members are its see references;
    # one without is reported.
    "collections.ttl": """@base <http://example.org/coll/> .
<a> skos:notation "4" ; skos:prefLabel "Четыре"@ru .
<b> skos:notation "4.1" ; skos:prefLabel "Четыре один"@ru ; skos:broader <a> .
<c> skos:notation "4.2" ; skos:prefLabel "Четыре два"@ru ; skos:broader <a> .
<g> a skos:Collection ; skos:notation "4/4.2" ; skos:prefLabel "Всё о четырех"@ru ; skos:member <b>, <c> .
<h> a skos:Collection ; skos:prefLabel "Без индекса"@ru ; skos:member <b> .
""",
    # A link that its notation contradicts: 62.1 lies under 62 by its notation, under 5 by
    # its link; the link wins, and the conflict is reported. 62.21 under 62.2 by its link
    # agrees with its notation, which implies 62.
    "conflict.ttl": """@base <http://example.org/conflict/> .
<a> skos:notation "5" ; skos:prefLabel "Пять"@ru .
<b> skos:notation "62" ; skos:prefLabel "Шестьдесят два"@ru .
<c> skos:notation "62.1" ; skos:prefLabel "Шестьдесят два один"@ru ; skos:broader <a> .
<d> skos:notation "62.2" ; skos:prefLabel "Шестьдесят два два"@ru .
<e> skos:notation "62.21" ; skos:prefLabel "Шестьдесят два два один"@ru ; skos:broader <d> .
""",
}


def flat():
    """2,000 classes: 40 main classes of two digits, 49 classes under each (15.66), all
    top concepts, hierarchy by notation only, IRIs relative to @base."""
    out = ["@base <http://example.org/flat/> .", PREFIXES.rstrip("\n"),
           '<> a skos:ConceptScheme ; skos:prefLabel "Flache Klassifikation"@de .']
    for main in range(10, 50):
        out.append('<%d> skos:notation "%d" ; skos:prefLabel "Hauptklasse %d"@de ; skos:topConceptOf <> .' % (main, main, main))
        for sub in range(1, 50):
            n = "%d.%02d" % (main, sub)
            out.append('<%s> skos:notation "%s" ; skos:prefLabel "Klasse %s"@de ; skos:topConceptOf <> .' % (n, n, n))
    return "\n".join(out) + "\n"


def main(argv):
    directory = argv[1]
    shapes = tuple((name, PREFIXES + text) for name, text in SHAPES.items())
    for name, text in (("classification.ttl", turtle()), ("classification.rdf", rdfxml()),
                       ("classification.mrk", marc_lines()), ("classification.xml", marcxml()),
                       ("flat.ttl", flat())) + shapes:
        with open("%s/%s" % (directory, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    with open("%s/classification.mrc" % directory, "wb") as f:
        f.write(subprocess.run(["yaz-marcdump", "-i", "line", "-o", "marc", "%s/classification.mrk" % directory],
                               check=True, stdout=subprocess.PIPE).stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

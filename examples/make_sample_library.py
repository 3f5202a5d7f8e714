#!/usr/bin/env python3
"""Writes tst.bib, the sample test library bundled with the program.

Each entry is a 16-bit little-endian body length followed by the body's
byte-coded records; all texts are code page 866, lines split by CR.
"""
import struct
import sys


def text(s):
    return s.replace("\n", "\r").encode("cp866")


def short(s):
    b = text(s)
    return bytes([len(b)]) + b


def block(s):
    b = text(s)
    return struct.pack("<H", len(b)) + b


def title(s):
    return b"\x09" + short(s)


def answers(*pairs):
    out = bytes([1, len(pairs)])
    for label, key in pairs:
        out += short(label) + key.encode("ascii")
    return out


def points(*pairs):
    out = bytes([4, len(pairs)])
    for pts, scale in pairs:
        out += bytes([pts, scale])
    return out


def next_table(*numbers):
    return bytes([12, len(numbers)]) + b"".join(struct.pack("<H", n) for n in numbers)


def question(s):
    return b"\x03" + block(s)


def scale(n, name, ranges):
    out = bytes([2, n]) + b"\x06" + short(name)
    for low, high, s in ranges:
        out += b"\x07" + struct.pack("<HH", low, high) + b"\x08" + block(s)
    return out


END = b"\x05"
YES_NO = answers(("Да", "1"), ("Нет", "2"))


def temperament():
    return b"".join([
        title("Ваш характер (пример теста с ветвлением)"),
        scale(1, "Общительность", [
            (0, 1, "Вы цените уединение и тишину."),
            (2, 3, "Вы общительны в меру."),
            (4, 10, "Вы очень общительный человек."),
        ]),
        scale(2, "Спокойствие", [
            (0, 1, "Вы легко волнуетесь."),
            (2, 3, "Вы обычно спокойны."),
            (4, 10, "Вас трудно вывести из равновесия."),
        ]),
        answers(("Да", "1"), ("Нет", "2"), ("Иногда", "3")),
        points((2, 1), (0, 1), (1, 1)),
        question("Вам нравится бывать в большой компании?"),
        YES_NO, points((2, 2), (0, 2)),
        question("Вы легко засыпаете\nпосле трудного дня?"),
        points((2, 1), (0, 1)), next_table(4, 5),
        question("Вы быстро знакомитесь с новыми людьми?"),
        points((0, 2), (2, 2)), next_table(351, 351),
        question("Вы часто жалеете о поспешных словах?"),
        points((2, 2), (1, 1)),
        question("Вы любите всё обдумать заранее?"),
        END,
    ])


def capitals():
    abc = answers(("Вариант 1", "1"), ("Вариант 2", "2"), ("Вариант 3", "3"))
    return b"".join([
        title("Столицы"),
        scale(1, "Правильные ответы", [
            (0, 1, "Стоит повторить географию."),
            (2, 2, "Неплохо."),
            (3, 3, "Отлично!"),
        ]),
        abc, points((0, 1), (1, 1), (0, 1)),
        question("Столица Франции?\n1 - Лион   2 - Париж   3 - Марсель"),
        points((1, 1), (0, 1), (0, 1)),
        question("Столица Японии?\n1 - Токио   2 - Осака   3 - Киото"),
        points((0, 1), (0, 1), (1, 1)),
        question("Столица Австралии?\n1 - Сидней   2 - Мельбурн   3 - Канберра"),
        END,
    ])


def day_routine():
    """Branches (a "Нет" skips the follow-up question) and loops (the last
    question can lead back to the morning questions), on two scales."""
    return b"".join([
        title("Режим дня (ветвление и возврат)"),
        scale(1, "Организованность", [
            (0, 2, "Вы живёте без плана.\nПопробуйте с утра записывать три главных дела."),
            (3, 4, "Вы неплохо организованы, но дела\nиногда застают вас врасплох."),
            (5, 65535, "Вы прекрасно организованы!"),
        ]),
        scale(2, "Бодрость", [
            (0, 2, "Вам не хватает движения и утренней бодрости."),
            (3, 5, "Вы достаточно бодры."),
            (6, 65535, "Вы полны энергии!"),
            (10, 65535, "Об утре вы рассказали не один раз."),
        ]),
        # 1: "Нет" skips question 2.
        answers(("Да", "1"), ("Иногда", "2"), ("Нет", "3")),
        points((2, 1), (1, 1), (0, 1)), next_table(2, 2, 3),
        question("Вы планируете свой день заранее?"),
        YES_NO, points((2, 1), (0, 1)),
        question("Вы записываете свои планы\nна бумаге или в телефоне?"),
        answers(("До 7", "1"), ("С 7 до 9", "2"), ("После 9", "3")),
        points((2, 2), (1, 2), (0, 2)),
        question("Во сколько вы обычно встаёте?"),
        # 4: "Нет" skips question 5.
        YES_NO, points((2, 2), (0, 2)), next_table(5, 6),
        question("Вы делаете зарядку по утрам?"),
        answers(("Меньше 10", "1"), ("10-30", "2"), ("Больше 30", "3")),
        points((1, 2), (2, 2), (3, 2)),
        question("Сколько минут длится ваша зарядка?"),
        answers(("Да", "1"), ("Почти", "2"), ("Нет", "3")),
        points((2, 1), (1, 1), (0, 1)),
        question("Вы успеваете сделать всё,\nчто наметили на день?"),
        # 7: "Да" leads back to question 3.
        YES_NO, points((0, 1), (0, 1)), next_table(3, 351),
        question("Ваше утро сегодня было необычным?\n\n"
                 "Если да, ответьте на вопросы об утре ещё раз."),
        END,
    ])


def entry(body):
    return struct.pack("<H", len(body)) + body


def main():
    if len(sys.argv) > 2 or (len(sys.argv) == 2 and sys.argv[1].startswith("-")):
        sys.exit("usage: make_sample_library.py [OUTPUT.bib]  (default tst.bib)")
    out = sys.argv[1] if len(sys.argv) > 1 else "tst.bib"
    with open(out, "wb") as f:
        f.write(entry(day_routine()) + entry(temperament()) + entry(capitals()))


if __name__ == "__main__":
    main()

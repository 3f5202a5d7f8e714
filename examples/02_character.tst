# Ваш характер: branching by next tables; later questions keep the labels
# of the first ones and set only their points.
title "Ваш характер (пример теста с ветвлением)"

scale 1 "Общительность"
range 0 1
  "Вы цените уединение и тишину."
range 2 3
  "Вы общительны в меру."
range 4 10
  "Вы очень общительный человек."

scale 2 "Спокойствие"
range 0 1
  "Вы легко волнуетесь."
range 2 3
  "Вы обычно спокойны."
range 4 10
  "Вас трудно вывести из равновесия."

question
  "Вам нравится бывать в большой компании?"
  answer "Да" points 2
  answer "Нет"
  answer "Иногда" points 1

question
  "Вы легко засыпаете"
  "после трудного дня?"
  answer "Да" points 2 scale 2
  answer "Нет" scale 2

points 2 1 0 1
next 4 5
question
  "Вы быстро знакомитесь с новыми людьми?"

points 0 2 2 2
next end end
question
  "Вы часто жалеете о поспешных словах?"

points 2 2 1 1
question
  "Вы любите всё обдумать заранее?"
end


# Знаток пословиц: questions that stand alone, one point for each right
# answer, so the test suits a random order of any length (the ranges reach
# to the top of the scale). Every question offers the same three answers;
# the three answer sets differ only in which of them scores.
title "Знаток пословиц (случайный порядок)"

answerset first
  answer "Первый" points 1
  answer "Второй"
  answer "Третий"
answerset second
  answer "Первый"
  answer "Второй" points 1
  answer "Третий"
answerset third
  answer "Первый"
  answer "Второй"
  answer "Третий" points 1

scale 1 "Знание пословиц"
range 0 3
  "Пословицы вам ещё предстоит узнать."
  "Начните с тех, что говорят в вашей семье."
range 4 6
  "Вы знаете немало пословиц."
range 7 65535
  "Вы настоящий знаток народной мудрости!"

question
  "Без труда не вытащишь и ..."
  "1 - рыбку из пруда   2 - камень из воды   3 - гриб из леса"
  answers first

question
  "Семь раз отмерь - ..."
  "1 - дважды проверь   2 - один раз отрежь   3 - всё забудь"
  answers second

question
  "Тише едешь - ..."
  "1 - раньше встанешь   2 - меньше знаешь   3 - дальше будешь"
  answers third

question
  "Не имей сто рублей, а имей ..."
  "1 - сто друзей   2 - сто идей   3 - сто дорог"
  answers first

question
  "Делу время - ..."
  "1 - отдыху час   2 - потехе час   3 - ночи сон"
  answers second

question
  "Любишь кататься - люби и ..."
  "1 - саночки возить   2 - горку строить   3 - снег убирать"
  answers first

question
  "Кто рано встаёт, ..."
  "1 - тот много спит   2 - тому Бог подаёт   3 - тот поздно ляжет"
  answers second

question
  "Под лежачий камень ..."
  "1 - трава не растёт   2 - мох не ляжет   3 - вода не течёт"
  answers third
end

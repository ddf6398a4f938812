<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>veskoudc::CommandGuard</name>
    <message>
        <source>Команда не выполнена: </source>
        <translation>The command was not carried out: </translation>
    </message>
    <message>
        <source>не хватило памяти</source>
        <translation>not enough memory</translation>
    </message>
    <message>
        <source>неизвестная ошибка</source>
        <translation>an unknown error</translation>
    </message>
</context>
<context>
    <name>veskoudc::SearchTypes</name>
    <message>
        <source>Термин</source>
        <translation>Term</translation>
    </message>
</context>
<context>
    <name>veskoudc::TTesForm</name>
    <message>
        <source>Показать список отобранных Индексов</source>
        <translation>Show the list of chosen notations</translation>
    </message>
    <message>
        <source>Показать список Индексов, связанных с текущим</source>
        <translation>Show the list of notations related to the current one</translation>
    </message>
    <message>
        <source>Выделение фрагмента УДК</source>
        <translation>Finding a part of the UDC</translation>
    </message>
    <message>
        <source>Внимание!</source>
        <translation>Warning!</translation>
    </message>
    <message>
        <source>Верхний индекс у %1 не найден</source>
        <translation>No broader notation of %1 was found</translation>
    </message>
    <message>
        <source>Содержание записи</source>
        <translation>Record contents</translation>
    </message>
    <message>
        <source>Стоп</source>
        <translation>Stop</translation>
    </message>
</context>
<context>
    <name>veskoudc::TWRmainform</name>
    <message>
        <source>Ключевые слова</source>
        <translation>Keywords</translation>
    </message>
    <message>
        <source>Автор</source>
        <translation>Author</translation>
    </message>
    <message>
        <source>Заглавие</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Коллектив/Мероприятие</source>
        <translation>Corporate body/Event</translation>
    </message>
    <message>
        <source>Тематический рубрикатор</source>
        <translation>Subject categories</translation>
    </message>
    <message>
        <source>Предметные заголовки</source>
        <translation>Subject headings</translation>
    </message>
    <message>
        <source>УДК</source>
        <translation>UDC</translation>
    </message>
    <message>
        <source>Страна</source>
        <translation>Country</translation>
    </message>
    <message>
        <source>Язык</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Год издания</source>
        <translation>Year of publication</translation>
    </message>
    <message>
        <source>Вид документа</source>
        <translation>Type of document</translation>
    </message>
    <message>
        <source>Сигла-Шифр библиотеки</source>
        <translation>Library code</translation>
    </message>
    <message>
        <source>Все элементы - Последовательный поиск</source>
        <translation>All elements - Sequential search</translation>
    </message>
    <message>
        <source>Инд-ов</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>любом поле</source>
        <translation>any field</translation>
    </message>
    <message>
        <source>Заглавии</source>
        <translation>title</translation>
    </message>
    <message>
        <source>Коллективе/Мероприятии</source>
        <translation>corporate body/event</translation>
    </message>
    <message>
        <source>Предметных заголовках</source>
        <translation>subject headings</translation>
    </message>
    <message>
        <source>Выполняется поиск...</source>
        <translation>Searching...</translation>
    </message>
</context>
</TS>

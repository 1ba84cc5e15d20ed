-- Functions and exceptions used by the triggers and text procedures.

set term ^ ;

-- This database's own number (PARAMS DB_NUM). Read once per connection and
-- kept in a session variable: the insert triggers call it for every row.
create function OWN_DB_NUM returns integer
as
declare n integer;
declare dummy integer;
begin
  n = rdb$get_context('USER_SESSION', 'GEOLIRA_DB_NUM');
  if (n is null) then
  begin
    n = (select cast(PAR_VALUE as integer) from PARAMS where PAR_NAME = 'DB_NUM');
    if (n is not null) then
      dummy = rdb$set_context('USER_SESSION', 'GEOLIRA_DB_NUM', n);
  end
  return n;
end^

-- A date as dd.mm.yyyy.
create function DATE_TEXT (D date) returns varchar(10)
as
begin
  if (D is null) then return '';
  return lpad(extract(day from D), 2, '0') || '.' || lpad(extract(month from D), 2, '0')
         || '.' || extract(year from D);
end^

set term ; ^

create exception E_ADR_ROOT 'Корневой адресный объект удалить нельзя';
create exception E_ADR_HAS_CHILDREN 'Адресный объект нельзя удалить: в него входят другие адресные объекты';
create exception E_ADR_IN_USE 'Адресный объект нельзя удалить: на него ссылаются земельные участки или субъекты';
create exception E_ADR_CYCLE 'Адресный объект нельзя перенести внутрь него самого';
create exception E_CAD_KV_MISSING 'Кадастровый квартал участка не найден';
create exception E_ZU_PART_WHOLE 'У участка уже есть часть «Весь участок»: вторая такая часть не сохраняется';

commit;

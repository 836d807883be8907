-- The cargo reports in the demo metadata: one entry of the report menu per
-- report window of qv_cargostats, for every group. The windows read neither
-- parameter text; the first names the window for whoever reads the table.
-- Loaded after demo.sql; no fixed keys.

insert into qvExtensions (extKind, gid, extOrder, img_code, entity_code, qvExtName, qvExtDll, qvExtGUID, qvExtHint, qvExtParam1, qvExtParam2, addSpliter)
values
    ('R', null, 101, null, null, 'Для таможни - список ДТ', 'qv_cargostats.so', '{742C7FDC-8195-4ED6-AEC8-839D3C4F2D2D}', 'Декларации на груз судозахода', 'TfSudnoSpisokDT', '', 'N'),
    ('R', null, 102, null, null, 'Для таможни - список ДТ по отправителям', 'qv_cargostats.so', '{2A4D989F-112A-4FB8-869F-447391112474}', 'Декларации на груз судозахода по поручениям', 'TfSudnoSpisokDT1', '', 'N'),
    ('R', null, 103, null, null, 'Отгрузка на тх', 'qv_cargostats.so', '{DB26501F-0261-42E9-BAB5-82C99839C978}', 'Отгрузка на судно по портам назначения и получатели', 'TfSudnoOtprav', '', 'N'),
    ('R', null, 104, null, null, 'Отгрузка на тх Бланк повагонки', 'qv_cargostats.so', '{7902C738-C723-429F-BC55-C2EA52AB1038}', 'Погруженный груз по вагонам и перечень деклараций', 'TfSudnoVagon', '', 'N'),
    ('R', null, 105, null, null, 'Отгрузка на тх Размещение груза', 'qv_cargostats.so', '{3CDF3387-ED44-4E08-AD87-5B6061C765D0}', 'Размещение погруженного груза', 'TfSudnoRazmeshenie', '', 'N'),
    ('R', null, 106, null, null, 'Отчеты по ДТ', 'qv_cargostats.so', '{B10D56A7-EA38-4873-B5AE-0E57E4374249}', 'Баланс декларации и список ДТ по файлу отгрузки', 'TfBalansGTD', '', 'Y'),
    ('R', null, 107, null, null, 'Прибытие груза по получателям за период', 'qv_cargostats.so', '{B8C9D5D2-DAB6-4EDF-9BBC-8D00E2F7875A}', 'Приемные акты за период', 'TfPaPostupleniePoluch', '', 'Y'),
    ('R', null, 108, null, null, 'Остаток груза на складе на выбранную дату', 'qv_cargostats.so', '{1965A29F-891B-4309-A6D2-D6FD55D771F5}', 'Груз на складе на дату', 'TfPaOstatokDate', '', 'N'),
    ('R', null, 109, null, null, 'Погрузка судов (за период)', 'qv_cargostats.so', '{1C2F8A43-E390-446C-8187-8C5D1D69CE22}', 'Погрузка судов по дате манифеста', 'TfPogrugenSuda', '', 'N'),
    ('R', null, 110, null, null, 'Отчет наличие груза по отправителю', 'qv_cargostats.so', '{1F522772-0607-4C61-AFDB-2FBD579BC10C}', 'Груз отправителя на складе', 'TfNalichiePoOtpravitBGK', '', 'N'),
    ('R', null, 111, null, null, 'Отчет наличие груза по отправителю - срок хранения', 'qv_cargostats.so', '{1754C298-86EC-4464-B545-A87A9F8C8BD1}', 'Срок и стоимость хранения груза отправителя', 'TfNalichieOtpravitSrok', '', 'N'),
    ('R', null, 112, null, null, 'Наличие груза', 'qv_cargostats.so', '{ABC6797C-4A98-4A54-98E8-51B06DD5A8B5}', 'Груз в наличии и в пути', 'TfNalichie', '', 'N');

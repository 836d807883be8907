-- The consignment history search in the demo metadata: a service command of the
-- main window for every group, run from qv_tracing. Loaded after demo.sql.

insert into qvExtensions (extKind, gid, extOrder, img_code, entity_code, qvExtName, qvExtDll, qvExtGUID, qvExtHint,
    qvExtParam1, qvExtParam2, addSpliter)
values ('C', null, 81, null, null, 'Поиск по аттрибутам', 'qv_tracing.so',
    '{F8BFBFE7-2740-4A90-AB08-98290EFD7B90}', 'Поиск по аттрибутам', null, null, 'N');

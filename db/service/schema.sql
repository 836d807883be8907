-- Service catalog: users, groups, their variables, metadata of the entities,
-- the users' folder trees and the pictures of folders.
-- Column types are the server's; text compares with RU_CI (letter case
-- ignored for Cyrillic as for Latin).

-- login_id is the log-in's identity: a session keeps the one it logged in
-- with, and a log-in created again under a removed one's name gets a new one
-- (autoincrement never gives a number twice). login_epoch grows when an
-- administrator sets the password without the old one: the sessions opened
-- before end, as they would with a password nobody but the thief knew.
create table qvLogins (
    login_id integer primary key autoincrement,
    login_name nvarchar(128) not null unique collate RU_CI,
    pwd_hash varchar(255) not null, -- salted argon2id hash; never the password
    login_epoch int not null default 0
);

create table qvGroups (
    gid integer primary key autoincrement,
    engDescr nvarchar(255) collate RU_CI,
    rusDescr nvarchar(255) collate RU_CI,
    prnLabel nvarchar(255) collate RU_CI
);

create table qvUsers (
    uid integer primary key autoincrement,
    gid int not null references qvGroups (gid),
    srvName nvarchar(128) not null unique collate RU_CI,
    engDescr nvarchar(255) collate RU_CI,
    rusDescr nvarchar(255) collate RU_CI,
    prnLabel nvarchar(255) collate RU_CI
);

create table qvVarTypes (
    varType_id integer primary key autoincrement,
    varType_name nvarchar(30) not null collate RU_CI,
    varOrigin_type int,
    varType_descr nvarchar(255) collate RU_CI,
    varEditorDLL nvarchar(255),
    varEditorGUID nvarchar(38),
    varType_rem nvarchar(255) collate RU_CI,
    varPrecision int,
    varScale int
);

-- Variables of a group (ucode = gid); every member of the group sees them.
create table qvUVariables (
    variable_id integer primary key autoincrement,
    ucode int not null references qvGroups (gid),
    varGUID nvarchar(38),
    varName nvarchar(60) not null collate RU_CI,
    varDescr nvarchar(255) collate RU_CI,
    varType_code int references qvVarTypes (varType_id),
    varValue ntext collate RU_CI,
    uVarPerm int
);

create table qvImages (
    img_id integer primary key autoincrement,
    img16x16 image,
    img24x24 image,
    img32x32 image,
    imgGroupp nvarchar(32) collate RU_CI,
    imgDescr nvarchar(255) collate RU_CI
);

create table qvEntities (
    entity_id integer primary key autoincrement,
    ecName nvarchar(128),
    owner nvarchar(128),
    entType nvarchar(4),
    entName nvarchar(128),
    entDescr nvarchar(255) collate RU_CI,
    entDLL nvarchar(255),
    entGUID nvarchar(38),
    dataDescr nvarchar(255) collate RU_CI,
    defaultFilter int,
    browseGUID nvarchar(38),
    browseDLL nvarchar(255),
    entTitle nvarchar(255) collate RU_CI
);

create table qvEntityParms (
    parm_id integer primary key autoincrement,
    entity_code int not null references qvEntities (entity_id),
    parmName nvarchar(128) collate RU_CI,
    parmDescr nvarchar(255) collate RU_CI,
    parmType nvarchar(30),
    dataWidth int,
    dataScale int,
    specialSign int,
    displayFormat nvarchar(60),
    colWidth int,
    colOrder int,
    titleAlign nchar(1),
    dataAlign nchar(1),
    titleOrientation nchar(1),
    titleText nvarchar(255) collate RU_CI
);

create table qvRelations (
    relation_id integer primary key autoincrement,
    masterEntity_code int not null references qvEntities (entity_id),
    detailEntity_code int not null references qvEntities (entity_id),
    relationType nvarchar(30)
);

create table qvRelationParms (
    relation_code int not null references qvRelations (relation_id),
    masterParm_code int not null references qvEntityParms (parm_id),
    detailParm_code int not null references qvEntityParms (parm_id)
);

-- The folder trees: a folder belongs to one user (uid) or to one group (gid);
-- a user sees his own folders and his group's. A null folder_pid is a top folder.
create table qvFolders (
    folder_id integer primary key autoincrement,
    folder_pid int references qvFolders (folder_id),
    uid int references qvUsers (uid),
    gid int references qvGroups (gid),
    entity_code int references qvEntities (entity_id),
    img_code int,
    specialSign int,
    folderQuery ntext,
    folderFilter ntext,
    folderGrouppFilter ntext,
    folderUserFilter ntext,
    folderText nvarchar(255) collate RU_CI,
    folderTitle nvarchar(255) collate RU_CI,
    folderDescr nvarchar(255) collate RU_CI,
    check ((uid is null) <> (gid is null))
);

create table qvFolderColumns (
    folder_code int not null references qvFolders (folder_id),
    parm_code int not null references qvEntityParms (parm_id),
    colWidth int,
    specialSign int,
    colWrder int,
    titleText nvarchar(255) collate RU_CI,
    displayFormat nvarchar(60),
    titleAlign nchar(1),
    dataAlign nchar(1),
    titleOrientation nchar(1)
);

-- Report (extKind 'R') and service command ('C') entries; gid null: every group.
create table qvExtensions (
    qvExt_id integer primary key autoincrement,
    extKind nchar(1) not null check (extKind in ('R', 'C')),
    gid int references qvGroups (gid),
    extOrder int,
    img_code int,
    entity_code int,
    qvExtName nvarchar(255) collate RU_CI,
    qvExtDll nvarchar(255),
    qvExtGUID nvarchar(38),
    qvExtHint nvarchar(255) collate RU_CI,
    qvExtParam1 nvarchar(255),
    qvExtParam2 nvarchar(255),
    addSpliter nchar(1)
);
